#pragma once

// The state of the music player screen (MusicPlayerScreen.qml): what the screen keeps of its own
// while it shows the music controller's song (the seek bar's drag, the lyrics pane, a running
// lyrics search), the song's colours as the screen's theme, the keys, the closing of the screen
// and its sheets when music stops, and the sheets and the
// menu with what their choices do. Everything else the screen shows it reads from NowPlaying.
//
// Owns: the drag fraction, the flags, the theme. Reads MusicController::instance() and
// MusicLibrary::instance(), taken when it is made. UI thread.

#include "app/async/alive_guard.h"
#include "app/look/color_scheme.h"
#include "app/player/eq_gains.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class MusicController;
class MusicLibrary;

class MusicPlayerScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The application's dark theme with the song's six accent roles.
    Q_PROPERTY(ColorScheme theme READ theme NOTIFY themeChanged FINAL)
    // PlayerPrefs' "record", "cover" or "full", and the crossfade seconds.
    Q_PROPERTY(QString look READ look NOTIFY prefsChanged FINAL)
    Q_PROPERTY(int crossfade READ crossfade NOTIFY prefsChanged FINAL)
    Q_PROPERTY(bool showLyrics READ showLyrics NOTIFY showLyricsChanged FINAL)
    Q_PROPERTY(bool findingLyrics READ findingLyrics NOTIFY findingLyricsChanged FINAL)
    // The seek position (0..1) while the seek bar or the deck's ring is dragged; -1 otherwise.
    Q_PROPERTY(double dragFraction READ dragFraction NOTIFY dragFractionChanged FINAL)
    Q_PROPERTY(bool dragging READ dragging NOTIFY dragFractionChanged FINAL)
    // The current entry is a library song, and one of the library's favourites.
    Q_PROPERTY(bool librarySong READ librarySong NOTIFY songChanged FINAL)
    Q_PROPERTY(bool favorite READ favorite NOTIFY songChanged FINAL)
    Q_PROPERTY(bool closing READ closing NOTIFY closeRequested FINAL)

public:
    explicit MusicPlayerScreenState(QObject* parent = nullptr);
    ~MusicPlayerScreenState() override;

    // AppTheme::dark() with primary, on-primary, the primary and secondary containers and their
    // on-colours of the song's scheme (a container colour that is unset falls back to the
    // matching primary or secondary role).
    static ColorScheme themeFor(const ColorScheme& song);

    const ColorScheme& theme() const { return m_theme; }
    QString look() const;
    int crossfade() const;
    bool showLyrics() const { return m_showLyrics; }
    bool findingLyrics() const { return m_findingLyrics; }
    double dragFraction() const { return m_dragFraction.value_or(-1); }
    bool dragging() const { return m_dragFraction.has_value(); }
    bool librarySong() const;
    bool favorite() const;
    bool closing() const { return m_closing; }

    // ---- the screen ----
    Q_INVOKABLE static bool wideLayout(double width, double height);
    Q_INVOKABLE static double deckSide(double width, double height);
    // The seek bar's value: the drag fraction while dragging, else position / duration.
    Q_INVOKABLE double seekValue(double positionMs, double durationMs) const;
    // A key of the screen: true when it acted (Space, media keys, arrows ±10 s).
    Q_INVOKABLE bool handleKey(int key);
    // The seek bar or the ring moved / was released with the fraction / ended without a seek.
    Q_INVOKABLE void scrub(double fraction);
    Q_INVOKABLE void seekToFraction(double fraction);
    Q_INVOKABLE void endScrub();
    // "Off", "This one", "Whole list" for the repeat mode 0, 1, 2.
    Q_INVOKABLE static QString repeatLabel(int repeat);
    Q_INVOKABLE void toggleLyrics();
    Q_INVOKABLE void toggleFavorite();
    // The lyrics view's requests: an online search ("No lyrics found for this song", "Couldn't
    // look up lyrics. Check your connection."); a tapped line's time plus 80 ms.
    Q_INVOKABLE void findLyrics();
    Q_INVOKABLE void seekToLyric(double timeMs);
    Q_INVOKABLE void startCast();

    // ---- the sheets and the menu ----
    Q_INVOKABLE void openSpeedSheet();
    Q_INVOKABLE void openEqSheet();
    Q_INVOKABLE void openSleepSheet();
    Q_INVOKABLE void openQueueSheet();
    Q_INVOKABLE void openMenu();

    // The sheets' rows and what they do.
    Q_INVOKABLE static QString rateLabel(double rate);
    Q_INVOKABLE static QString lookLabel(const QString& look);
    Q_INVOKABLE static QString crossfadeLabel(int seconds);
    Q_INVOKABLE static QString volumeTitle(double percent);
    Q_INVOKABLE static int queueInitialOffset(int index);
    Q_INVOKABLE static int queueDropInsertion(int from, double dy, int count);
    // A queue row's subtitle: the artist when known and the length when above 0, joined by " • ".
    Q_INVOKABLE static QString queueRowSubtitle(const QString& artist, double durationMs);
    // formatPlaybackTime of the milliseconds.
    Q_INVOKABLE static QString timeText(double ms);
    // The sleep sheet's trailing text while the timer counts ("5 min left"), else "".
    Q_INVOKABLE QString sleepRemainingText() const;
    // Neither a countdown nor the end of the song; the end of the song.
    Q_INVOKABLE bool sleepTimerOff() const;
    Q_INVOKABLE bool sleepTimerAtEnd() const;
    Q_INVOKABLE void chooseSleep(int minutes);
    Q_INVOKABLE void chooseSleepOff();
    Q_INVOKABLE void chooseSleepAtEnd();
    Q_INVOKABLE void chooseEqPreset(int preset);
    Q_INVOKABLE void applyCustomEq(EqGains* gains);
    Q_INVOKABLE void setVolume(double percent);
    // A queue row was tapped / dropped at the insertion index / swiped away.
    Q_INVOKABLE void jumpToRow(int row);
    Q_INVOKABLE void dropQueueRow(int from, int insertion);
    Q_INVOKABLE void removeQueueRow(int row);

    // The page's own end: forgets the controller (no more closing).
    Q_INVOKABLE void dispose();

Q_SIGNALS:
    void themeChanged();
    void prefsChanged();
    void showLyricsChanged();
    void findingLyricsChanged();
    void dragFractionChanged();
    void songChanged();
    // The equaliser's state changed after a chip or the bands (the sheet rebuilds).
    void eqApplied();
    // Music stopped: the sheets, the menu and the minutes dialog close, then the page.
    void sheetsClosing();
    // A sheet or dialog of the screen closed: the screen takes the keys again.
    void reclaimKeysRequested();
    void closeRequested();

private:
    void onMusicChanged();
    void close();
    void toast(const QString& text);

    QCoro::Task<void> runFindLyrics();
    QCoro::Task<void> runStartCast();
    QCoro::Task<void> runEq(int preset, QList<double> gains, bool custom);
    QCoro::Task<void> runSpeedSheet();
    QCoro::Task<void> runEqSheet();
    QCoro::Task<void> runSleepSheet();
    QCoro::Task<void> runQueueSheet();
    QCoro::Task<void> runMenu();
    QCoro::Task<void> runLookSheet();
    QCoro::Task<void> runCrossfadeSheet();
    QCoro::Task<void> askMinutes();
    QCoro::Task<void> saveQueueAsPlaylist();
    QCoro::Task<void> addToPlaylist();
    // Shows a sheet of the module in the screen's theme, at most `maxHeight` of the window; the
    // value it closed with (invalid when dismissed or when it cannot show).
    QCoro::Task<QVariant> showSheet(QString content, QVariantMap properties, double maxHeight);
    // A sheet of rows (title, rows of {label, checked}): the chosen row, or none.
    QCoro::Task<std::optional<int>> chooseRow(QString title, QVariantList rows);

    MusicController* m_controller;
    MusicLibrary* m_library;
    ColorScheme m_songScheme;
    ColorScheme m_theme;
    std::optional<double> m_dragFraction;
    bool m_showLyrics = false;
    bool m_findingLyrics = false;
    bool m_closing = false;
    QList<QMetaObject::Connection> m_connections;
    async::AliveGuard m_alive;
};
