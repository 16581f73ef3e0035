#pragma once

// What the music screens read of the music controller, as notifying properties: the queue's
// place, the current song's texts, playback, sound, sleep, equaliser, lyrics, art, the song's
// colours and the cast. The controller has one coarse change signal; on each this object reads
// the controller again and emits the notifier of each value that differs from the last one read,
// so a binding re-evaluates only when its own value moved. The position and the duration have
// their own notifiers straight from the controller, so position ticks reach only what reads them.
// The commands call the controller. It also shows the controller's notices in the snackbars.
//
// Owns: the values last read. Reads the controller it was made over, which must outlive it. The
// QML singleton is made per engine over MusicController::instance() and owned by the engine.
// UI thread.

#include "app/async/alive_guard.h"
#include "app/look/color_scheme.h"
#include "app/media/audio_spectrum.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class MusicController;
class QQmlEngine;
class QJSEngine;

class NowPlaying : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // ---- the queue ----
    Q_PROPERTY(bool active READ active NOTIFY activeChanged FINAL)
    Q_PROPERTY(int index READ index NOTIFY indexChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
    Q_PROPERTY(bool canNext READ canNext NOTIFY canNextChanged FINAL)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY hasNextChanged FINAL)

    // ---- the current song ("" while inactive) ----
    Q_PROPERTY(QString songId READ songId NOTIFY songIdChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged FINAL)
    // A library song's artist ("" when unknown); "" for a network item.
    Q_PROPERTY(QString artist READ artist NOTIFY artistChanged FINAL)
    Q_PROPERTY(QString album READ album NOTIFY albumChanged FINAL)
    // A library song: the artist (or "Unknown artist"), then " • " and the album when known.
    // Any other item: the host of its address ("" without one).
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged FINAL)
    Q_PROPERTY(bool librarySong READ librarySong NOTIFY librarySongChanged FINAL)

    // ---- playback ----
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged FINAL)
    // In milliseconds.
    Q_PROPERTY(double position READ position NOTIFY positionChanged FINAL)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged FINAL)
    // 0 off, 1 one, 2 all.
    Q_PROPERTY(int repeat READ repeat NOTIFY repeatChanged FINAL)
    Q_PROPERTY(bool shuffle READ shuffle NOTIFY shuffleChanged FINAL)
    // 100..200 percent.
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged FINAL)
    Q_PROPERTY(double rate READ rate NOTIFY rateChanged FINAL)

    // ---- sleep timer ----
    // A timed sleep counts down.
    Q_PROPERTY(bool sleepActive READ sleepActive NOTIFY sleepChanged FINAL)
    // The timer stops at the end of the current song.
    Q_PROPERTY(bool sleepAtEnd READ sleepAtEnd NOTIFY sleepChanged FINAL)
    // The wall-clock time (ms since the epoch) the timed sleep ends at; 0 while none counts.
    Q_PROPERTY(double sleepDeadline READ sleepDeadline NOTIFY sleepChanged FINAL)

    // ---- equaliser ----
    // EqPreset's order: 0 normal, 1 bass, 2 treble, 3 vocal, 4 night.
    Q_PROPERTY(int eqPreset READ eqPreset NOTIFY eqChanged FINAL)
    Q_PROPERTY(bool customEq READ customEq NOTIFY eqChanged FINAL)
    Q_PROPERTY(bool eqFailed READ eqFailed NOTIFY eqChanged FINAL)

    // ---- lyrics ----
    Q_PROPERTY(bool hasLyrics READ hasLyrics NOTIFY lyricsChanged FINAL)
    // The lyrics' text as saved and edited ("" for none); Lyrics::parse reads it back.
    Q_PROPERTY(QString lyricsText READ lyricsText NOTIFY lyricsChanged FINAL)
    Q_PROPERTY(bool lyricsSynced READ lyricsSynced NOTIFY lyricsChanged FINAL)
    Q_PROPERTY(bool lyricsLoading READ lyricsLoading NOTIFY lyricsLoadingChanged FINAL)
    // In milliseconds; positive shows the lines sooner.
    Q_PROPERTY(double lyricsOffset READ lyricsOffset NOTIFY lyricsOffsetChanged FINAL)

    // ---- art and colours ----
    Q_PROPERTY(bool hasArt READ hasArt NOTIFY artChanged FINAL)
    // The current song's art at kArtSize and at kMiniArtSize ("" without art); the address
    // changes whenever the art does.
    Q_PROPERTY(QUrl artSource READ artSource NOTIFY artChanged FINAL)
    Q_PROPERTY(QUrl miniArtSource READ miniArtSource NOTIFY artChanged FINAL)
    // The art's own bytes (empty without art), for the deck and the backdrop.
    Q_PROPERTY(QByteArray art READ art NOTIFY artChanged FINAL)
    // The current song's AudioSpectrum, or null while it has none (yet).
    Q_PROPERTY(QVariant spectrum READ spectrum NOTIFY spectrumChanged FINAL)
    Q_PROPERTY(ColorScheme scheme READ scheme NOTIFY schemeChanged FINAL)
    Q_PROPERTY(QColor primary READ primary NOTIFY schemeChanged FINAL)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY schemeChanged FINAL)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY schemeChanged FINAL)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY schemeChanged FINAL)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY schemeChanged FINAL)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY schemeChanged FINAL)

    // ---- cast ----
    Q_PROPERTY(bool casting READ casting NOTIFY castChanged FINAL)
    // The receiver's name of a cast started here ("" otherwise).
    Q_PROPERTY(QString castDevice READ castDevice NOTIFY castChanged FINAL)
    Q_PROPERTY(bool castPlaying READ castPlaying NOTIFY castChanged FINAL)

public:
    static constexpr int kArtSize = 720;
    // Three times the mini player's 44 px box.
    static constexpr int kMiniArtSize = 132;

    explicit NowPlaying(MusicController& controller, QObject* parent = nullptr);
    ~NowPlaying() override;

    static NowPlaying* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    bool active() const { return m_active; }
    int index() const { return m_index; }
    int count() const { return m_count; }
    bool canNext() const { return m_canNext; }
    bool hasNext() const { return m_hasNext; }
    const QString& songId() const { return m_songId; }
    const QString& title() const { return m_title; }
    const QString& artist() const { return m_artist; }
    const QString& album() const { return m_album; }
    const QString& subtitle() const { return m_subtitle; }
    bool librarySong() const { return m_librarySong; }
    bool playing() const { return m_playing; }
    bool loading() const { return m_loading; }
    double position() const;
    double duration() const;
    int repeat() const { return m_repeat; }
    bool shuffle() const { return m_shuffle; }
    double volume() const { return m_volume; }
    double rate() const { return m_rate; }
    bool sleepActive() const { return m_sleepDeadline > 0; }
    bool sleepAtEnd() const { return m_sleepAtEnd; }
    double sleepDeadline() const { return double(m_sleepDeadline); }
    int eqPreset() const { return m_eqPreset; }
    bool customEq() const { return m_customEq; }
    bool eqFailed() const { return m_eqFailed; }
    bool hasLyrics() const { return m_hasLyrics; }
    const QString& lyricsText() const { return m_lyricsText; }
    bool lyricsSynced() const { return m_lyricsSynced; }
    bool lyricsLoading() const { return m_lyricsLoading; }
    double lyricsOffset() const { return double(m_lyricsOffsetMs); }
    bool hasArt() const { return m_art.has_value(); }
    QUrl artSource() const { return artSourceAt(kArtSize); }
    QUrl miniArtSource() const { return artSourceAt(kMiniArtSize); }
    QByteArray art() const { return m_art.value_or(QByteArray()); }
    QVariant spectrum() const;
    const ColorScheme& scheme() const { return m_scheme; }
    QColor primary() const { return m_scheme.primary; }
    QColor onPrimary() const { return m_scheme.onPrimary; }
    QColor primaryContainer() const { return m_scheme.primaryContainer; }
    QColor onPrimaryContainer() const { return m_scheme.onPrimaryContainer; }
    QColor secondaryContainer() const { return m_scheme.secondaryContainer; }
    QColor onSecondaryContainer() const { return m_scheme.onSecondaryContainer; }
    bool casting() const { return m_casting; }
    const QString& castDevice() const { return m_castDevice; }
    bool castPlaying() const { return m_castPlaying; }

    // The position run on from the player's last report, for smooth progress (ms).
    Q_INVOKABLE double positionNow() const;
    // The art at another size; read `artSource` in the same binding so it follows changes.
    Q_INVOKABLE QUrl artSourceAt(int size) const;
    // Whether the song is the current one.
    Q_INVOKABLE bool isCurrent(const QString& id) const;

    // ---- commands ----
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void skipNext();
    Q_INVOKABLE void skipPrevious();
    Q_INVOKABLE void seekBy(double deltaMs);
    Q_INVOKABLE void seekTo(double positionMs);
    Q_INVOKABLE void seekToFraction(double fraction);
    Q_INVOKABLE void setShuffle(bool on);
    Q_INVOKABLE void cycleRepeat();
    Q_INVOKABLE void setVolume(double percent);
    Q_INVOKABLE void setRate(double rate);
    // Fades out and pauses after that long.
    Q_INVOKABLE void setSleepTimer(double afterMs);
    // Stops at the end of the current song.
    Q_INVOKABLE void setSleepAtEnd();
    Q_INVOKABLE void clearSleepTimer();
    Q_INVOKABLE void setEqPreset(int preset);
    Q_INVOKABLE void setCustomEq(const QList<double>& gains);
    Q_INVOKABLE void jumpTo(int i);
    Q_INVOKABLE void moveInQueue(int from, int to);
    Q_INVOKABLE void removeSongs(const QStringList& ids);
    // The user's stop: the saved session is forgotten and the player released.
    Q_INVOKABLE void stop();
    Q_INVOKABLE void nudgeLyrics(double deltaMs);
    Q_INVOKABLE void openExternally();
    // Lets the user pick a receiver and casts the current song to it.
    Q_INVOKABLE void pickCastDevice();
    Q_INVOKABLE void toggleCastPlayback();
    Q_INVOKABLE void stopCast();
    // Opens the lyrics editor on the current song; what it returns goes to the song it was
    // opened for (saveEditedLyrics).
    Q_INVOKABLE void editLyrics();
    // Removes the current song's lyrics (its saved copy too).
    Q_INVOKABLE void removeLyrics();

    // The editor's text for the song it was opened for: shown and saved while that song is the
    // current one; after another song came, saved for a library song without being shown, and
    // dropped for any other item. A failed save shows a notice.
    QCoro::Task<void> saveEditedLyrics(QString songId, bool librarySong, QString text);

Q_SIGNALS:
    void activeChanged();
    void indexChanged();
    void countChanged();
    void canNextChanged();
    void hasNextChanged();
    void songIdChanged();
    void titleChanged();
    void artistChanged();
    void albumChanged();
    void subtitleChanged();
    void librarySongChanged();
    void playingChanged();
    void loadingChanged();
    void positionChanged();
    void durationChanged();
    void repeatChanged();
    void shuffleChanged();
    void volumeChanged();
    void rateChanged();
    void sleepChanged();
    void eqChanged();
    void lyricsChanged();
    void lyricsLoadingChanged();
    void lyricsOffsetChanged();
    void artChanged();
    void spectrumChanged();
    void schemeChanged();
    void castChanged();

private:
    void refresh();
    void readSong();
    void readSound();
    void readDetails();
    QCoro::Task<void> castToPicked();
    QCoro::Task<void> editLyricsFlow();

    MusicController& m_controller;

    bool m_active = false;
    int m_index = 0;
    int m_count = 0;
    bool m_canNext = false;
    bool m_hasNext = false;
    QString m_songId;
    QString m_title;
    QString m_artist;
    QString m_album;
    QString m_subtitle;
    bool m_librarySong = false;
    bool m_playing = false;
    bool m_loading = false;
    int m_repeat = 0;
    bool m_shuffle = false;
    double m_volume = 100;
    double m_rate = 1;
    std::optional<qint64> m_sleepAt;
    qint64 m_sleepDeadline = 0;
    bool m_sleepAtEnd = false;
    int m_eqPreset = 0;
    bool m_customEq = false;
    bool m_eqFailed = false;
    bool m_hasLyrics = false;
    QString m_lyricsText;
    bool m_lyricsSynced = false;
    bool m_lyricsLoading = false;
    qint64 m_lyricsOffsetMs = 0;
    std::optional<QByteArray> m_art;
    // Moves on with every change of the art, so its addresses change.
    int m_artSerial = 0;
    std::optional<AudioSpectrum> m_spectrum;
    ColorScheme m_scheme;
    bool m_casting = false;
    QString m_castDevice;
    bool m_castPlaying = false;
    // Last: dies first, so a pick resuming after this object is gone touches nothing.
    async::AliveGuard m_alive;
};
