#pragma once

// What the music controller gathers around the current song besides playing it: the lyrics with
// their timing offset (edited, looked up online, nudged), the album art with the dark colour
// scheme drawn from it or seeded from the song's id, the spectrum, the device's music widget,
// and a cast of the song with the screen's wake lock while it runs. Routines a load starts take
// the load's superseded test and drop their results when a newer load began.
//
// Owns: these values and the running cast. Part of one MusicController, which it reads through
// the hooks; UI thread.

#include "app/async/alive_guard.h"
#include "app/look/color_scheme.h"
#include "app/media/audio_spectrum.h"
#include "app/models/play_item.h"
#include "app/music/lyrics.h"
#include "app/music/song_tags.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AbstractMediaPlayer;
class CastTarget;
class MusicCast;
class WakeLock;

// The song the details are about, as music plays it.
struct NowPlayingSong {
    PlayItem item;
    // Its file once its open completed; none for a stream.
    std::optional<QString> file;
    QString title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::chrono::milliseconds duration{0};
    bool playing = false;
};

struct NowPlayingHooks {
    std::function<AbstractMediaPlayer&()> player;
    // The current song while music is active.
    std::function<std::optional<NowPlayingSong>()> song;
    // The controller's load generation (a newer load or stop makes it larger).
    std::function<quint64()> loadGen;
    std::function<void()> changed;
    std::function<void(const QString&)> message;
    // The album art of a song id at a size; LibraryService::albumArt when empty.
    std::function<QCoro::Task<std::optional<QByteArray>>(QString, int)> albumArt;
    // The spectrum of a file; LibraryService::audioSpectrum when empty.
    std::function<QCoro::Task<std::optional<AudioSpectrum>>(QString)> audioSpectrum;
    // A cast to a receiver; MusicCastSession::make when empty.
    std::function<std::shared_ptr<MusicCast>(const CastTarget&)> makeCast;
    // WakeLock::system() when null.
    WakeLock* wakeLock = nullptr;
};

class NowPlayingDetails {
public:
    using Superseded = std::function<bool()>;

    // The side of the art asked for.
    static constexpr int kArtSize = 720;

    explicit NowPlayingDetails(NowPlayingHooks hooks);
    ~NowPlayingDetails();

    const std::optional<Lyrics>& lyrics() const { return m_lyrics; }
    std::chrono::microseconds lyricsOffset() const { return m_lyricsOffset; }
    const std::optional<QByteArray>& art() const { return m_art; }
    const ColorScheme& scheme() const { return m_scheme; }
    const std::optional<AudioSpectrum>& spectrum() const { return m_spectrum; }
    const std::shared_ptr<MusicCast>& cast() const { return m_cast; }
    bool castPlaying() const { return m_castPlaying; }

    // The scheme seeded from the song music starts with.
    void seed(const QString& id);
    // A new song is loading, or music stopped: no lyrics, offset or spectrum are known.
    void clearLyricsAndSpectrum();

    // The lyrics of a load: the saved copy or a file beside a library song, else the first tag
    // whose key holds "lyrics" and parses. Sets the offset on the way; none when superseded.
    QCoro::Task<std::optional<Lyrics>> findLyrics(PlayItem item, std::optional<QString> file,
                                                  SongTags tags, Superseded superseded);
    void setFoundLyrics(std::optional<Lyrics> lyrics) { m_lyrics = std::move(lyrics); }

    // The lyrics editor's text: shown at once, saved for a library song (its failure reaches
    // the caller).
    QCoro::Task<void> setLyrics(QString text);
    // Looks the current song up online; true when lyrics were found. They are shown when the
    // song is still the one playing, then saved for a library song (a failed save is logged).
    QCoro::Task<bool> findLyricsOnline();
    void nudgeLyrics(std::chrono::microseconds delta);

    QCoro::Task<void> loadArt(PlayItem item, Superseded superseded);
    QCoro::Task<void> loadSpectrum(QString file, Superseded superseded);
    // The dark scheme seeded from the id's FNV-1a hash: the hue (hash mod 360) at saturation
    // 0.7 and lightness 0.55. The same id always gives the same scheme.
    static ColorScheme seedScheme(const QString& id);
    // Pushes the now-playing data to the device's music widget (this build has none: the call
    // fails and is ignored).
    void updateWidget(bool artChanged = false);

    QCoro::Task<void> startCast(CastTarget target);
    void stopCast();
    QCoro::Task<void> toggleCastPlayback();
    // The sleep timer's pause of a playing cast.
    void pauseCast();
    // Puts a running cast in place (tests).
    void setCast(std::shared_ptr<MusicCast> cast, bool playing);

    // Hands the song to another program after pausing the player.
    QCoro::Task<void> openExternally();

private:
    WakeLock& wakeLock() const;
    void notify() const { m_hooks.changed(); }

    NowPlayingHooks m_hooks;
    std::optional<Lyrics> m_lyrics;
    std::chrono::microseconds m_lyricsOffset{0};
    std::optional<QByteArray> m_art;
    ColorScheme m_scheme;
    std::optional<AudioSpectrum> m_spectrum;
    std::shared_ptr<MusicCast> m_cast;
    bool m_castPlaying = false;
    // Last: dies first, so routines resuming after this object is gone touch nothing.
    async::AliveGuard m_alive;
};
