#pragma once

// The state of the full-screen video player (PlayerScreen.qml), and the one object its view
// talks to. It takes the shared player when it opens and wires its collaborators, each with one
// job:
// - SharedPlayerLease: the shared player's stop slot, readying the player and giving it back;
// - ScreenDialogs: the picker and search open over the screen, and the keys after them;
// - ScreenKeys: the keyboard shortcuts carried out;
// - ScreenFullscreen: full screen, and the window's on the desktop;
// - ScreenLevels: the brightness layer and the system volume the gestures start from;
// - PlayerScreenInputs: what the opener gives, taken until the screen opens;
// - PlayQueue: the screen's copy of the play list, the playing entry and shuffle;
// - PlayerLoader: the load pipeline of each item (its generations, the resume position, the
//   recents, sidecar subtitles, remembered track choices) and the progress writes;
// - FailureWatch: failure detection with its one retry, and the buffering indicator's delay;
// - ControlsVisibility: when the controls show, and the touch lock;
// - PlayerKeyTable: which action a key asks for;
// - ItemEndRule: what follows when an item plays to its end;
// - PlayerControlsState and SeekPreviewController: the bottom controls and their previews;
// - PlayerGestures: the gestures over the picture and their indicators;
// - PlayerPicture: the aspect, rotation, mirror, picture adjustments and audio delay;
// - PlayerEqualiser: the equaliser presets and custom bands;
// - SleepTimer: the countdown to a pause, or the stop at the end of the video;
// - PlayerSheets: the menu and the sheets it leads to;
// - ScreenCapture: the screenshot and the A-B clip with their messages;
// - ScreenCast: the cast of the item to a receiver, with the wake lock while it runs;
// - ScreenPlaybackSettings: the repeat mode and the speed, shared settings;
// - ScreenPip: picture-in-picture (the desktop's floating window);
// - ScreenTracks: the item's subtitle files, the controls' subtitle and audio-track sheets, the
//   subtitles drawn over the picture, and the track choices remembered;
// - PlayerScreenDefaults (screens made by QML): the application's handler and services.
// The screen itself keeps moving between items, the end of an item, the back guard, and the
// order of its opening and closing.
//
// Owns: its inputs, the collaborators above, its subscriptions to the shared player. While open
// it is the owner of the shared player of the playback handler (through its lease); only while
// it still holds the lease does its closing write the progress and give the player back.
//
// Loads are superseded by a generation counter compared after every wait (a newer load, the stop
// routine and the closing each raise it), together with an alive token, so a superseded load and
// work finishing after the screen closed apply nothing. Lives on the UI thread.

#include "app/async/alive_guard.h"
#include "app/async/generation.h"
#include "app/models/play_item.h"
#include "app/player/controls_visibility.h"
#include "app/player/failure_watch.h"
#include "app/player/play_queue.h"
#include "app/player/player_controls_state.h"
#include "app/player/player_equaliser.h"
#include "app/player/player_gestures.h"
#include "app/player/player_loader.h"
#include "app/player/player_menu.h"
#include "app/player/player_picture.h"
#include "app/player/player_prefs.h"
#include "app/player/player_screen_defaults.h"
#include "app/player/player_screen_inputs.h"
#include "app/player/player_screen_services.h"
#include "app/player/screen_capture.h"
#include "app/player/screen_cast.h"
#include "app/player/screen_dialogs.h"
#include "app/player/screen_fullscreen.h"
#include "app/player/screen_keys.h"
#include "app/player/screen_levels.h"
#include "app/player/screen_pip.h"
#include "app/player/screen_playback_settings.h"
#include "app/player/screen_tracks.h"
#include "app/player/seek_preview_controller.h"
#include "app/player/shared_player_lease.h"
#include "app/player/sleep_timer.h"
#include "app/player/subtitle_overlay.h"
#include "app/player/track_sheets.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PlaybackAudioHandler;
class PlayerSheets;
class ScreenTimers;

class PlayerScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    // Given by the opener (set once, before the screen opens).
    Q_PROPERTY(QVariant items READ itemsValue WRITE setItemsValue NOTIFY inputsChanged)
    Q_PROPERTY(int startIndex READ startIndex WRITE setStartIndex NOTIFY inputsChanged)
    Q_PROPERTY(bool shuffle READ shuffle WRITE setShuffle NOTIFY inputsChanged)
    Q_PROPERTY(QString heroTag READ heroTag WRITE setHeroTag NOTIFY inputsChanged)

    Q_PROPERTY(QObject* player READ playerObject CONSTANT)
    Q_PROPERTY(PlayerControlsState* controls READ controls CONSTANT)
    Q_PROPERTY(SeekPreviewController* previews READ previews CONSTANT)
    Q_PROPERTY(PlayerGestures* gestures READ gestures CONSTANT)
    Q_PROPERTY(PlayerPicture* picture READ picture CONSTANT)
    Q_PROPERTY(PlayerEqualiser* equaliser READ equaliser CONSTANT)
    Q_PROPERTY(SleepTimer* sleep READ sleepTimer CONSTANT)
    Q_PROPERTY(SubtitleOverlay* subtitles READ subtitles CONSTANT)
    Q_PROPERTY(bool desktop READ desktop CONSTANT)

    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool bufferingShown READ bufferingShown NOTIFY changed)
    Q_PROPERTY(bool spinnerVisible READ spinnerVisible NOTIFY changed)
    Q_PROPERTY(bool errorVisible READ errorVisible NOTIFY changed)
    Q_PROPERTY(QString errorTitle READ errorTitle NOTIFY changed)
    Q_PROPERTY(QString errorHint READ errorHint NOTIFY changed)
    Q_PROPERTY(bool isAudio READ isAudio NOTIFY changed)
    Q_PROPERTY(bool heroPresent READ heroPresent NOTIFY changed)
    Q_PROPERTY(QByteArray heroPicture READ heroPicture NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(int queueLength READ queueLength NOTIFY changed)
    Q_PROPERTY(bool canNext READ canNext NOTIFY changed)
    Q_PROPERTY(bool canPrevious READ canPrevious NOTIFY changed)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)
    // The controls show and take input (visible, not locked, not casting).
    Q_PROPERTY(bool controlsShown READ controlsShown NOTIFY changed)
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(bool unlockVisible READ unlockVisible NOTIFY changed)
    Q_PROPERTY(bool fullscreen READ fullscreen NOTIFY changed)
    Q_PROPERTY(bool cursorVisible READ cursorVisible NOTIFY changed)
    Q_PROPERTY(bool canAddSubtitles READ canAddSubtitles NOTIFY changed)
    // A cast runs: its overlay shows in place of the picture.
    Q_PROPERTY(bool casting READ casting NOTIFY changed)
    Q_PROPERTY(bool castPlaying READ castPlaying NOTIFY changed)
    Q_PROPERTY(QString castDevice READ castDevice NOTIFY changed)
    Q_PROPERTY(bool pip READ pip NOTIFY changed)
    // The share of the clip being saved that is cut (0 to 1), -1 while none is.
    Q_PROPERTY(double clipProgress READ clipProgress NOTIFY clipProgressChanged)
    // The black layer over the picture that stands for the application's screen brightness.
    Q_PROPERTY(double dimOpacity READ dimOpacity NOTIFY dimChanged)
    // The picture's own size (0 before the first frame's details).
    Q_PROPERTY(int videoWidth READ videoWidth NOTIFY videoSizeChanged)
    Q_PROPERTY(int videoHeight READ videoHeight NOTIFY videoSizeChanged)

public:
    // Where a load waits (announced just before each wait), for tests that close or supersede
    // there.
    using LoadStage = PlayerLoader::Stage;

    // The screen on the application's shared player and services (QML).
    explicit PlayerScreenState(QObject* parent = nullptr);
    // The screen on the given handler and services (tests).
    PlayerScreenState(PlaybackAudioHandler& handler, PlayerScreenServices services,
                      QObject* parent = nullptr);
    ~PlayerScreenState() override;

    // The value of the `items` property for a list of items (what the opener passes).
    static QVariant itemsValue(const QList<PlayItem>& items) {
        return PlayerScreenInputs::itemsValue(items);
    }

    QVariant itemsValue() const { return itemsValue(m_inputs.items()); }
    void setItemsValue(const QVariant& value);
    void setItems(QList<PlayItem> items);
    const QList<PlayItem>& items() const { return m_inputs.items(); }
    int startIndex() const { return m_inputs.startIndex(); }
    void setStartIndex(int index);
    bool shuffle() const { return m_inputs.shuffle(); }
    void setShuffle(bool shuffle);
    QString heroTag() const { return m_inputs.heroTag().value_or(QString()); }
    void setHeroTag(const QString& tag);

    QObject* playerObject() const;
    AbstractMediaPlayer& player() const;
    PlayerControlsState* controls() const { return m_controls.get(); }
    SeekPreviewController* previews() const { return m_previews.get(); }
    PlayerGestures* gestures() const { return m_gestures.get(); }
    PlayerPicture* picture() const { return m_picture.get(); }
    PlayerEqualiser* equaliser() const { return m_equaliser.get(); }
    SleepTimer* sleepTimer() const { return m_sleep.get(); }
    PlayerSheets* sheets() const { return m_sheets.get(); }
    const PlayerScreenServices& services() const { return m_services; }
    double dimOpacity() const { return m_levels->dimOpacity(); }
    int videoWidth() const;
    int videoHeight() const;
    SubtitleOverlay* subtitles() const { return m_tracks->overlay(); }
    TrackSheets& trackSheets() const { return m_tracks->sheets(); }
    bool desktop() const { return m_services.desktop; }

    // Opens the screen (QML does so when the component is complete): takes the shared player
    // and starts the first load. Once only; needs a non-empty list.
    void start();
    // Closes the screen: supersedes every load, ends timers and subscriptions, and, while the
    // screen still owns the shared player, writes the progress and gives the player back.
    // Called by the back guard and by the view when the navigator closes the page (both while
    // the page still draws), when the page goes, and by the destructor; once only.
    Q_INVOKABLE void dispose();
    bool isDisposed() const { return m_disposed; }
    bool isStarted() const { return m_started; }

    // ---- queue ----
    QList<PlayItem> queue() const;
    int currentIndex() const { return m_queue.currentIndex(); }
    int queueLength() const { return m_queue.length(); }
    const PlayItem& currentItem() const;
    bool isShuffled() const { return m_queue.isShuffled(); }
    bool canNext() const { return m_queue.canNext(); }
    bool canPrevious() const { return m_queue.canPrevious(); }
    Q_INVOKABLE void jumpTo(int index);
    Q_INVOKABLE void playNext();
    Q_INVOKABLE void playPrevious();
    void applyShuffle(bool on);

    // ---- loading ----
    // Loads the playing item; fromStart ignores its kept position (the retry).
    QCoro::Task<void> loadCurrent(bool fromStart = false);
    // The kept position to resume at, or none (the item starts at the beginning).
    static std::optional<std::chrono::milliseconds> resumePosition(qint64 positionMs,
                                                                   qint64 durationMs) {
        return PlayerLoader::resumePosition(positionMs, durationMs);
    }
    void writeProgress();
    // The routine in the handler's stop slot.
    void handleStopRequested();
    // Writes the last position while everything still runs (the application is quitting).
    void onApplicationQuit();
    LoadStage loadStage() const { return m_loader->stage(); }
    quint64 loadGeneration() const { return m_loadGeneration.current(); }
    const std::optional<QString>& recentKey() const { return m_loader->recentKey(); }
    const std::optional<QString>& streamKey() const { return m_loader->streamKey(); }
    const std::optional<QString>& currentFile() const { return m_loader->currentFile(); }
    // The subtitle files offered for the item and the one in force.
    const QStringList& sidecarSubtitles() const { return m_tracks->files(); }
    const std::optional<QString>& chosenSubtitleFile() const { return m_tracks->chosenFile(); }
    bool progressTimerActive() const { return m_loader->progressTimerActive(); }

    QString title() const { return m_loader->title(); }
    bool loading() const { return m_loader->loading(); }
    bool failed() const { return m_watch->failed(); }
    bool bufferingShown() const { return m_watch->bufferingShown(); }
    bool spinnerVisible() const { return loading() || (bufferingShown() && !failed()); }
    bool errorVisible() const { return failed() && !locked() && !casting() && !pip(); }
    QString errorTitle() const;
    QString errorHint() const;
    bool isAudio() const;
    bool heroPresent() const;
    QByteArray heroPicture() const { return m_heroPicture.value_or(QByteArray()); }
    bool canAddSubtitles() const { return !isAudio(); }

    // ---- failure ----
    // The failed state: the error view shows, with the controls over it.
    void showFailure();
    // "Try again" on the error view.
    Q_INVOKABLE void retry();

    // ---- visibility, lock, full screen ----
    bool controlsVisible() const { return m_visibility->visible(); }
    bool controlsShown() const { return controlsVisible() && !locked() && !casting() && !pip(); }
    bool locked() const { return m_visibility->locked(); }
    bool unlockVisible() const { return m_visibility->unlockVisible(); }
    bool fullscreen() const { return m_fullscreen->on(); }
    bool cursorVisible() const { return controlsShown() || locked(); }
    bool hideTimerActive() const { return m_visibility->hideTimerActive(); }
    Q_INVOKABLE void showControlsBriefly() { m_visibility->showBriefly(); }
    // The mouse over the screen (desktop); only a real movement shows the controls, not the
    // hover reports the window repeats while the picture changes under a still pointer.
    Q_INVOKABLE void mouseMoved(double x, double y) { m_visibility->mouseMoved(QPointF(x, y)); }
    Q_INVOKABLE void resetHideTimer() { m_visibility->resetHideTimer(); }
    Q_INVOKABLE void toggleControls() { m_visibility->toggle(); }
    // A pointer down on the controls keeps them; its release restarts the hide timer.
    Q_INVOKABLE void controlsPointerDown() { m_visibility->pointerDown(); }
    Q_INVOKABLE void controlsPointerUp() { m_visibility->pointerUp(); }
    Q_INVOKABLE void lock() { m_visibility->lock(); }
    Q_INVOKABLE void unlock() { m_visibility->unlock(); }
    Q_INVOKABLE void showUnlockBriefly() { m_visibility->showUnlockBriefly(); }
    QCoro::Task<void> setFullscreen(bool on);
    Q_INVOKABLE void toggleFullscreen();

    // The keyboard shortcuts: true when the key acted.
    Q_INVOKABLE bool handleKey(int key, int modifiers = 0);

    // The back guard: pops (after writing the progress) only while neither full screen nor
    // locked; otherwise shows the unlock button or leaves full screen. True when it popped.
    bool canPop() const { return !fullscreen() && !locked(); }
    Q_INVOKABLE bool maybePop();

    // The menu (its sheet opens; returns at once).
    Q_INVOKABLE void openMenu();
    // What the menu decides from and changes in place.
    PlayerMenu::Facts menuFacts() const;
    PlayRepeat repeat() const { return m_settings->repeat(); }
    // Takes the repeat mode, stores it as the shared "repeat" setting and sets the player's loop.
    void setRepeat(PlayRepeat repeat);
    bool pipSupported() const { return m_pip->supported(); }
    // The screen shows as the floating picture: the picture alone, with the restore control.
    bool pip() const { return m_pip->on(); }
    // The menu's "Picture-in-Picture", and the floating picture's restore control.
    Q_INVOKABLE void enterPip() { m_pip->enter(); }
    Q_INVOKABLE void leavePip() { m_pip->leave(); }
    // The platform's automatic entry follows the background-play setting.
    void syncAutoPip() { m_pip->syncAutoEnter(); }
    // The sleep timer: a countdown, or the stop at the end of the video; without arguments it
    // clears both.
    void setSleepTimer(std::optional<std::chrono::milliseconds> after = std::nullopt,
                       bool atEnd = false);
    // The equaliser: a preset, or the custom bands (remembered unless told otherwise).
    QCoro::Task<void> setEq(EqPreset preset, bool remember = true);
    QCoro::Task<void> setCustomEq(bool remember = true);
    // A short message for the window's snackbar (nothing once the screen has closed).
    void showMessage(const QString& text);
    // Gives the "player keys" focus back (after a sheet closed).
    void reclaimKeys();
    // A sheet or dialog of the screen is open (it keeps the focus then).
    Q_INVOKABLE bool sheetOpen() const;
    // The subtitle files: the picker and the online search (not for an audio item), adding a
    // file to the item's list and selecting it, and selecting a file or none.
    Q_INVOKABLE void pickSubtitleFile() { m_tracks->pickFile(); }
    Q_INVOKABLE void findSubtitles() { m_tracks->findOnline(); }
    void addSubtitleFile(const QString& path, bool remember = true) {
        m_tracks->add(path, remember);
    }
    void selectSubtitle(const std::optional<QString>& path, bool remember = true) {
        m_tracks->select(path, remember);
    }
    // The menu's "Take screenshot": the current picture saved in the Pictures folder's Vexalune
    // folder; "Save A-B as a clip": the stretch between the A-B points cut into the Videos
    // folder's Vexalune folder. Each says its outcome.
    Q_INVOKABLE void takeScreenshot();
    Q_INVOKABLE void saveClip();
    double clipProgress() const { return m_clipProgress; }
    // Casting: the menu's "Cast to TV" picks a receiver and casts the item; the overlay's stop
    // and play / pause.
    Q_INVOKABLE void startCast();
    Q_INVOKABLE void stopCast() { m_cast->stop(); }
    Q_INVOKABLE void toggleCastPlayback();
    bool casting() const { return m_cast->casting(); }
    bool castPlaying() const { return m_cast->playing(); }
    QString castDevice() const { return m_cast->deviceName(); }

    // What the controls report back for a library video.
    Q_INVOKABLE void onEmbeddedSubtitle(const QString& trackId) {
        m_tracks->embeddedSubtitleChosen(trackId);
    }
    Q_INVOKABLE void onAudioTrack(const QString& trackId) { m_tracks->audioTrackChosen(trackId); }

    // The stop-slot token of this screen.
    quint64 stopOwner() const { return m_lease.owner(); }
    // Open, and the shared player is still this screen's (no other user took its stop slot).
    bool ownsPlayer() const;

    // The handler and services of screens made by QML (tests of the view); null restores the
    // application's own.
    static void setSharedForTesting(PlaybackAudioHandler* handler,
                                    const PlayerScreenServices* services) {
        PlayerScreenDefaults::setForTesting(handler, services);
    }

Q_SIGNALS:
    void inputsChanged();
    void changed();
    // The view pops the screen (the guard has passed).
    void popRequested();
    // The view pops every route above the screen, then the screen.
    void popAllRequested();
    // The view gives the "player keys" focus back to the screen when it lost it.
    void reclaimKeysRequested();
    // A short message for the snackbar host.
    void messageRequested(const QString& text);
    // The screen closes: its sheets close too.
    void sheetsClosing();
    void dimChanged();
    void clipProgressChanged();
    void videoSizeChanged();
    void loadStageChanged(PlayerScreenState::LoadStage stage);

protected:
    void classBegin() override {}
    void componentComplete() override;

private:
    ScreenTimers& timers() const;
    void repaint();
    void syncControlsShown();
    void onVisibilityChanged();
    void onFileMissing();
    void onItemReady();
    void syncPipAspect() { m_pip->syncAspect(); }
    void onCompleted(bool completed);
    std::optional<ScreenCast::Source> castSource() const;

    PlaybackAudioHandler* m_handler;
    PlayerScreenServices m_services;
    SharedPlayerLease m_lease;

    PlayerScreenInputs m_inputs;

    PlayQueue m_queue;
    QString m_initialAssetId;
    std::optional<QByteArray> m_heroPicture;

    bool m_started = false;
    bool m_disposed = false;
    double m_clipProgress = -1;

    ScreenDialogs m_dialogs;
    ScreenKeys m_keys;
    // Raised by every load, the stop routine and the closing; the loader and the watch compare.
    async::Generation m_loadGeneration;
    std::unique_ptr<SeekPreviewController> m_previews;
    std::unique_ptr<PlayerControlsState> m_controls;
    std::unique_ptr<ControlsVisibility> m_visibility;
    std::unique_ptr<FailureWatch> m_watch;
    std::unique_ptr<PlayerLoader> m_loader;
    std::unique_ptr<ScreenFullscreen> m_fullscreen;
    std::unique_ptr<ScreenLevels> m_levels;
    std::unique_ptr<PlayerGestures> m_gestures;
    std::unique_ptr<ScreenPlaybackSettings> m_settings;
    std::unique_ptr<PlayerPicture> m_picture;
    std::unique_ptr<PlayerEqualiser> m_equaliser;
    std::unique_ptr<SleepTimer> m_sleep;
    std::unique_ptr<PlayerSheets> m_sheets;
    std::unique_ptr<ScreenTracks> m_tracks;
    std::unique_ptr<ScreenCast> m_cast;
    std::unique_ptr<ScreenPip> m_pip;
    std::unique_ptr<ScreenCapture> m_capture;

    QMetaObject::Connection m_completedSubscription;
    std::vector<QMetaObject::Connection> m_subscriptions;
    QMetaObject::Connection m_quitSubscription;
    async::AliveGuard m_alive; // last: dies first
};
