#pragma once

// The state of the player's control layer: what it shows of the shared media player (playing,
// position, duration, buffer, volume, rate, tracks), the A-B loop, the slider drag, and the
// actions that act on that player directly (play/pause, step seeks, mute, rate). The player
// screen owns it for the life of its controls layer and reaches it for keys, double taps, item
// loads and the menu. Values QML binds are computed here (time texts, slider values, marker and
// preview places, tooltips).
//
// Lives on the UI thread. Player values update the fields always; the change signals are held
// back while the layer is hidden (setShown(false)) and sent once when it shows again, so a
// hidden layer is not redrawn at every position report. The A-B test runs in any case.

#include "app/platform/abstract_media_player.h"
#include "app/player/seek_preview_controller.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>
#include <vector>

class PlayerControlsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen owns its controls' state")

    // Follow the player (NOTIFY changed).
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(double rate READ rate NOTIFY changed)
    Q_PROPERTY(QString rateLabel READ rateLabel NOTIFY changed)
    Q_PROPERTY(bool subtitleActive READ subtitleActive NOTIFY changed)
    Q_PROPERTY(bool showSubtitlesButton READ showSubtitlesButton NOTIFY changed)
    Q_PROPERTY(bool hasAudioChoice READ hasAudioChoice NOTIFY changed)
    // The A-B button: 0 no point, 1 only A, 2 both.
    Q_PROPERTY(int loopStage READ loopStage NOTIFY timeChanged)
    Q_PROPERTY(QString loopTooltip READ loopTooltip NOTIFY timeChanged)
    // The slider and the bars below it (NOTIFY timeChanged).
    Q_PROPERTY(double total READ total NOTIFY timeChanged)
    Q_PROPERTY(double current READ current NOTIFY timeChanged)
    Q_PROPERTY(double bufferedFraction READ bufferedFraction NOTIFY timeChanged)
    Q_PROPERTY(bool hasLoopA READ hasLoopA NOTIFY timeChanged)
    Q_PROPERTY(bool hasLoopB READ hasLoopB NOTIFY timeChanged)
    Q_PROPERTY(double loopAFraction READ loopAFraction NOTIFY timeChanged)
    Q_PROPERTY(double loopBFraction READ loopBFraction NOTIFY timeChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeChanged)
    Q_PROPERTY(bool scrubbing READ scrubbing NOTIFY timeChanged)
    Q_PROPERTY(double scrubFraction READ scrubFraction NOTIFY timeChanged)
    Q_PROPERTY(QString scrubLabel READ scrubLabel NOTIFY timeChanged)
    // Inputs the screen gives (NOTIFY inputsChanged).
    Q_PROPERTY(int seekSeconds READ seekSeconds WRITE setSeekSeconds NOTIFY inputsChanged)
    Q_PROPERTY(QString rewindTooltip READ rewindTooltip NOTIFY inputsChanged)
    Q_PROPERTY(QString forwardTooltip READ forwardTooltip NOTIFY inputsChanged)
    // The number the step symbols show (5, 10 or 30), 0 for a plain symbol.
    Q_PROPERTY(int stepSymbolNumber READ stepSymbolNumber NOTIFY inputsChanged)
    Q_PROPERTY(SeekPreviewController* previews READ previews CONSTANT)
    // The rates of the speed menu.
    Q_PROPERTY(QVariantList rates READ rates CONSTANT)

public:
    static constexpr int kSliderInset = 24;
    static constexpr int kPreviewWidth = 160;

    // Starts following the player at once (reads its state, sets "sub-delay" to "0",
    // subscribes). The player and the previews must outlive this object.
    PlayerControlsState(AbstractMediaPlayer& player, SeekPreviewController* previews,
                        QObject* parent = nullptr);
    ~PlayerControlsState() override;

    bool playing() const { return m_playing; }
    std::chrono::milliseconds position() const { return m_position; }
    std::chrono::milliseconds duration() const { return m_duration; }
    std::chrono::milliseconds buffer() const { return m_buffer; }
    double volume() const { return m_volume; }
    double lastVolume() const { return m_lastVolume; }
    bool muted() const { return !(m_volume > 0); }
    double rate() const { return m_rate; }
    QString rateLabel() const { return formatRate(m_rate); }
    const MediaTracks& tracks() const { return m_tracks; }
    const SelectedTracks& selectedTracks() const { return m_track; }
    bool subtitleActive() const { return m_track.subtitle != u"no"; }
    bool showSubtitlesButton() const;
    bool hasAudioChoice() const;
    const std::optional<std::chrono::milliseconds>& loopA() const { return m_loopA; }
    const std::optional<std::chrono::milliseconds>& loopB() const { return m_loopB; }
    int loopStage() const { return m_loopB ? 2 : m_loopA ? 1 : 0; }
    QString loopTooltip() const;
    double subDelay() const { return m_subDelay; }
    const std::optional<double>& scrubMs() const { return m_scrubMs; }

    double total() const;
    double current() const;
    double bufferedFraction() const;
    bool hasLoopA() const { return m_loopA.has_value(); }
    bool hasLoopB() const { return m_loopB.has_value(); }
    double loopAFraction() const { return fractionOf(m_loopA); }
    double loopBFraction() const { return fractionOf(m_loopB); }
    QString timeText() const;
    bool scrubbing() const { return m_scrubMs.has_value(); }
    double scrubFraction() const;
    QString scrubLabel() const;

    int seekSeconds() const { return m_seekSeconds; }
    void setSeekSeconds(int seconds);
    QString rewindTooltip() const;
    QString forwardTooltip() const;
    int stepSymbolNumber() const;
    SeekPreviewController* previews() const { return m_previews; }
    QVariantList rates() const;

    // What the screen tells the layer (not bindable from QML: the screen state sets them).
    void setSubtitleSources(bool hasSubtitleFiles, bool canAddSubtitles);
    // False while the layer is hidden: changes are then not signalled until it shows again.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    // The left edge of the scrub preview and of a loop marker in a bar of the given width.
    Q_INVOKABLE double previewLeft(double width) const;
    Q_INVOKABLE double markerLeft(double fraction, double width) const;

    // The step seek of the step buttons, the arrow keys and double taps.
    void seekBy(std::chrono::milliseconds delta);
    Q_INVOKABLE void seekBySeconds(int seconds) { seekBy(std::chrono::seconds(seconds)); }
    Q_INVOKABLE void playPause();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void cycleLoop();
    Q_INVOKABLE void setRate(double rate);
    // A slider drag: each move, then its end.
    Q_INVOKABLE void scrubTo(double valueMs);
    Q_INVOKABLE void endScrub(double valueMs);
    // Before each item is opened: sub-delay 0, no A-B points.
    void resetForNewMedia();
    // The subtitle and audio-track sheets: the screen opens them (TrackSheets) on these requests.
    Q_INVOKABLE void openSubtitleSheet();
    Q_INVOKABLE void openAudioTrackSheet();
    // Shifts the subtitle timing by the step in seconds (no bound); libmpv's "sub-delay" gets
    // it with two decimals, and keeps its own when it refuses.
    Q_INVOKABLE void adjustSubDelay(double step);
    // Sets libmpv's "sub-delay" when the player runs on libmpv; failures are ignored.
    QCoro::Task<void> mpvSet(QString value);

    // The speed label of a rate: the shortest decimal that reads back as the rate, with ".0"
    // after whole numbers, then "x" (0.25x, 1.0x, 3.0x).
    static QString formatRate(double rate);
    Q_INVOKABLE QString rateText(double rate) const { return formatRate(rate); }
    // The argument of libmpv's relative seek: whole milliseconds (truncated toward zero) as
    // seconds with exactly three decimals ("-10.000", "30.000").
    static QString relativeSeekText(std::chrono::milliseconds delta);

Q_SIGNALS:
    void changed();
    void timeChanged();
    void inputsChanged();
    void subtitleSheetRequested();
    void audioTrackSheetRequested();

private:
    void onPosition(std::chrono::milliseconds position);
    void notifyChanged();
    void notifyTime();
    double fractionOf(const std::optional<std::chrono::milliseconds>& point) const;
    QCoro::Task<void> loopBack(std::chrono::milliseconds target);

    AbstractMediaPlayer& m_player;
    QPointer<SeekPreviewController> m_previews;
    bool m_playing = false;
    std::chrono::milliseconds m_position{0};
    std::chrono::milliseconds m_duration{0};
    std::chrono::milliseconds m_buffer{0};
    double m_volume = 100;
    double m_lastVolume = 100;
    double m_rate = 1.0;
    MediaTracks m_tracks = MediaTracks::none();
    SelectedTracks m_track;
    std::optional<std::chrono::milliseconds> m_loopA;
    std::optional<std::chrono::milliseconds> m_loopB;
    double m_subDelay = 0;
    std::optional<double> m_scrubMs;
    int m_seekSeconds = 10;
    bool m_hasSubtitleFiles = false;
    bool m_canAddSubtitles = false;
    bool m_shown = true;
    bool m_changedHeld = false;
    bool m_timeHeld = false;
    bool m_loopSeekPending = false;
    std::vector<QMetaObject::Connection> m_subscriptions;
    async::AliveGuard m_alive; // last: dies first
};
