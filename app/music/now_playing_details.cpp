/*
 * Loads and keeps what accompanies the current song: lyrics with their offset, art, colour scheme,
 * spectrum and the cast session. The song, the player and replaceable services are reached through
 * m_hooks, and notify() announces changed state. Most of the work is in coroutines that take an
 * alive token and copies of the song's data first; after a wait they check the token before
 * touching members. Loads also check that they have not been superseded, and cast operations
 * compare m_cast with the session they hold, so late results do not overwrite newer state.
 */
#include "app/music/now_playing_details.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/library_service.h"
#include "app/music/lyrics_service.h"
#include "app/music/music_cast.h"
#include "app/music/music_cast_session.h"
#include "app/music/music_logging.h"
#include "app/network/cast_target.h"
#include "app/platform/abstract_media_player.h"
#include "app/platform/wake_lock.h"

#include <exception>

using std::chrono::microseconds;

namespace {

// Looked for anywhere in a tag's key and case-sensitively, so a key such as "lyrics-eng" matches
// too.
const QString kLyricsTag = QStringLiteral("lyrics");

// FNV-1a, 32 bits, over the UTF-8 bytes: the same on every run (qHash is seeded per process).
quint32 fnv1a(const QString& text) {
    quint32 hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        // The cast matters where char is signed: the byte 0xC3 would otherwise widen to a negative
        // int and flip the upper 24 bits as well.
        hash ^= static_cast<quint8>(byte);
        // Unsigned overflow wraps modulo 2^32, which the hash depends on.
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

// Seeding from an empty id gives a usable scheme before any song has been loaded.
NowPlayingDetails::NowPlayingDetails(NowPlayingHooks hooks)
    : m_hooks(std::move(hooks)), m_scheme(seedScheme(QString())) {}

NowPlayingDetails::~NowPlayingDetails() = default;

WakeLock& NowPlayingDetails::wakeLock() const {
    return m_hooks.wakeLock != nullptr ? *m_hooks.wakeLock : WakeLock::system();
}

// Changes the scheme only: the art stays, and announcing the change is left to the caller.
void NowPlayingDetails::seed(const QString& id) {
    m_scheme = seedScheme(id);
}

// The offset goes with the lyrics, so one song's shift does not carry over to the next. Nothing is
// announced here, and the art is left alone.
void NowPlayingDetails::clearLyricsAndSpectrum() {
    m_lyrics.reset();
    m_lyricsOffset = microseconds{0};
    m_spectrum.reset();
}

// ---- lyrics ----

QCoro::Task<std::optional<Lyrics>> NowPlayingDetails::findLyrics(PlayItem item,
                                                                 std::optional<QString> file,
                                                                 SongTags tags,
                                                                 Superseded superseded) {
    // For a library song the local lookup comes first and the tags are the fallback; other items
    // have only the tags. The lyrics are returned and not stored, while the offset is stored on
    // the way.
    const async::AliveToken alive = m_alive.token();
    const bool library = item.asset() != nullptr;
    microseconds offset{0};
    if (library) {
        offset = co_await LyricsService::offsetOf(item.id());
    }
    // An empty result therefore means either that nothing was found or that the search was
    // overtaken.
    if (!alive.alive() || superseded()) {
        co_return std::nullopt;
    }
    // Set only after the check, so a slow lookup for an earlier song cannot replace the offset of
    // the current one.
    m_lyricsOffset = offset;
    std::optional<Lyrics> found;
    if (library) {
        found = co_await LyricsService::local(item.id(), file);
        if (!alive.alive() || superseded()) {
            co_return std::nullopt;
        }
    }
    if (!found) {
        for (const QString& key : tags.keys()) {
            if (key.contains(kLyricsTag)) {
                // The first matching tag that parses wins; one that does not parse is passed over.
                found = Lyrics::parse(tags.value(key));
                if (found) {
                    break;
                }
            }
        }
    }
    co_return found;
}

QCoro::Task<void> NowPlayingDetails::setLyrics(QString text) {
    const std::optional<NowPlayingSong> song = m_hooks.song();
    if (!song) {
        co_return;
    }
    const PlayItem item = song->item;
    // Shown before the save, so if saving throws, the exception reaches the caller while the new
    // lyrics stay in place. For an item without an asset they live only in memory.
    m_lyrics = Lyrics::parse(text);
    notify();
    if (item.asset()) {
        co_await LyricsService::save(item.id(), text);
    }
}

QCoro::Task<bool> NowPlayingDetails::findLyricsOnline() {
    const std::optional<NowPlayingSong> song = m_hooks.song();
    if (!song) {
        co_return false;
    }
    const async::AliveToken alive = m_alive.token();
    const PlayItem item = song->item;
    // Remembered to recognise a song change during the fetch: if it was 7 and is 8 afterwards, the
    // lyrics are not shown but are still saved for the library song they were fetched for.
    const quint64 gen = m_hooks.loadGen();
    LyricsQuery query;
    query.title = song->title;
    query.artist = song->artist;
    query.album = song->album;
    query.duration = song->duration;
    const std::optional<Lyrics> found = co_await LyricsService::fetchOnline(std::move(query));
    if (!found) {
        co_return false;
    }
    // Shown first: a copy that cannot be saved must not hide lyrics that were found.
    if (alive.alive() && m_hooks.loadGen() == gen && m_hooks.song()) {
        m_lyrics = found;
        notify();
    }
    if (item.asset()) {
        // Uses only local copies and the service, so it needs no alive check. A failed save is
        // logged and the result is still true, because lyrics were found.
        try {
            co_await LyricsService::save(item.id(), found->text());
        } catch (const std::exception& error) {
            qCWarning(lcMusic) << "the found lyrics were not saved:" << error.what();
        }
    }
    co_return true;
}

void NowPlayingDetails::nudgeLyrics(microseconds delta) {
    m_lyricsOffset += delta;
    notify();
    const std::optional<NowPlayingSong> song = m_hooks.song();
    if (song && song->item.asset()) {
        // The accumulated offset is saved, not the step: two nudges of 500 ms from 0 store 500 ms,
        // then 1000 ms.
        async::detach(LyricsService::setOffset(song->item.id(), m_lyricsOffset),
                      QStringLiteral("lyrics offset"));
    }
}

// ---- art, scheme, spectrum, widget ----

ColorScheme NowPlayingDetails::seedScheme(const QString& id) {
    // The hash is reduced to a whole degree from 0 to 359, then scaled to the 0 to 1 range
    // fromHslF expects: a hash of 725 gives 5 degrees, about 0.014. The same id gives the same hue
    // on every run.
    const double hue = static_cast<double>(fnv1a(id) % 360u);
    return ColorScheme::fromSeed(QColor::fromHslF(float(hue / 360.0), 0.7f, 0.55f), true);
}

QCoro::Task<void> NowPlayingDetails::loadArt(PlayItem item, Superseded superseded) {
    const async::AliveToken alive = m_alive.token();
    std::optional<QByteArray> bytes;
    if (item.asset()) {
        // Not a conditional expression: GCC 12 runs both of its co_awaits.
        QCoro::Task<std::optional<QByteArray>> fetching =
            m_hooks.albumArt ? m_hooks.albumArt(item.id(), kArtSize)
                             : LibraryService::albumArt(item.id(), kArtSize);
        bytes = co_await fetching;
    }
    if (!alive.alive() || superseded()) {
        co_return;
    }
    std::optional<ColorScheme> scheme;
    if (bytes) {
        scheme = ColorScheme::fromImage(*bytes, true);
    }
    // Bytes that yield no scheme are dropped as well, so the art and the colours agree: either
    // both come from the image, or there is no art and the colours come from the id.
    if (!scheme) {
        bytes.reset();
    }
    m_art = std::move(bytes);
    m_scheme = scheme ? *scheme : seedScheme(item.id());
    notify();
    updateWidget(true);
}

QCoro::Task<void> NowPlayingDetails::loadSpectrum(QString file, Superseded superseded) {
    const async::AliveToken alive = m_alive.token();
    // Not a conditional expression: GCC 12 runs both of its co_awaits.
    QCoro::Task<std::optional<AudioSpectrum>> reading =
        m_hooks.audioSpectrum ? m_hooks.audioSpectrum(file) : LibraryService::audioSpectrum(file);
    std::optional<AudioSpectrum> spectrum = co_await reading;
    // A missing or late spectrum leaves m_spectrum as it is; removing the previous song's is the
    // job of clearLyricsAndSpectrum().
    if (spectrum && alive.alive() && !superseded()) {
        m_spectrum = std::move(spectrum);
        notify();
    }
}

void NowPlayingDetails::updateWidget(bool artChanged) {
    MusicWidgetContent content;
    // Without a song the content keeps its default values and is still sent.
    if (const std::optional<NowPlayingSong> song = m_hooks.song()) {
        content.title = song->title;
        content.artist = song->artist;
        content.playing = song->playing;
        content.art = m_art;
    }
    // The lambda captures nothing and takes its data as parameters: those are copied into the
    // coroutine frame, while captures would die with the temporary lambda at the first suspension.
    async::detach(
        [](bool changed, MusicWidgetContent widget) -> QCoro::Task<void> {
            try {
                co_await LibraryService::updateMusicWidget(changed, std::move(widget));
            } catch (const std::exception& error) {
                qCDebug(lcMusic) << "no music widget:" << error.what();
            }
        }(artChanged, std::move(content)),
        QStringLiteral("music widget"));
}

// ---- casting ----

void NowPlayingDetails::setCast(std::shared_ptr<MusicCast> cast, bool playing) {
    m_cast = std::move(cast);
    // Without a cast the flag is forced to false, so it cannot claim that nothing is playing
    // remotely.
    m_castPlaying = m_cast && playing;
    notify();
}

QCoro::Task<void> NowPlayingDetails::startCast(CastTarget target) {
    const std::optional<NowPlayingSong> song = m_hooks.song();
    if (!song) {
        co_return;
    }
    const async::AliveToken alive = m_alive.token();
    const PlayItem item = song->item;
    const std::optional<QString> file = song->file;
    const std::optional<QUrl> uri = item.uri();
    if (!file && !uri) {
        co_return;
    }
    AbstractMediaPlayer& player = m_hooks.player();
    // Read before the pause, so the receiver starts from where local playback was. A pause that
    // fails does not stop the cast.
    const microseconds position = player.state().position;
    try {
        co_await player.pause();
    } catch (const std::exception& error) {
        qCDebug(lcMusic) << "the player did not pause for the cast:" << error.what();
    }
    if (!alive.alive()) {
        co_return;
    }
    const std::shared_ptr<MusicCast> session =
        m_hooks.makeCast ? m_hooks.makeCast(target) : MusicCastSession::make(target);
    // Shown as casting and playing before the start is confirmed. The local session keeps the
    // object alive across the waits and identifies this attempt later.
    m_cast = session;
    m_castPlaying = true;
    notify();
    // A stream is cast by its address, never by a file. The arguments are made before the
    // co_await: GCC 12 miscompiles temporaries of a conditional inside one.
    std::optional<QString> castFile;
    if (!uri) {
        castFile = file;
    }
    const QString title = song->title;
    bool started = false;
    try {
        QCoro::Task<void> starting = session->start(castFile, position, title, uri);
        co_await starting;
        started = true;
    } catch (const std::exception& error) {
        qCDebug(lcMusic) << "the cast did not start:" << error.what();
    }
    if (started) {
        // The cast may have been stopped or replaced while it was starting; enabling the lock then
        // would hold it for a session that is no longer current.
        if (alive.alive() && m_cast == session) {
            co_await wakeLock().enable();
        }
        co_return;
    }
    co_await session->stop();
    // The failed session is stopped in either case, but the state and the message belong only to
    // an attempt that is still current.
    if (!alive.alive() || m_cast != session) {
        co_return;
    }
    m_cast.reset();
    m_castPlaying = false;
    notify();
    m_hooks.message(AppStrings::current().couldntStartCasting());
}

void NowPlayingDetails::stopCast() {
    if (!m_cast) {
        return;
    }
    // m_cast is emptied before the stop begins, so waiting coroutines that compare it with their
    // session see that theirs has ended.
    const std::shared_ptr<MusicCast> cast = std::exchange(m_cast, nullptr);
    m_castPlaying = false;
    notify();
    async::detach(cast->stop(), QStringLiteral("music cast stop"));
    async::detach(wakeLock().release(), QStringLiteral("wake lock"));
}

QCoro::Task<void> NowPlayingDetails::toggleCastPlayback() {
    if (!m_cast) {
        co_return;
    }
    const async::AliveToken alive = m_alive.token();
    const std::shared_ptr<MusicCast> cast = m_cast;
    // Flipped before the receiver answers. If pausing throws, the flag goes from false back to
    // true, but only while the same cast is current.
    m_castPlaying = !m_castPlaying;
    const bool play = m_castPlaying;
    notify();
    try {
        if (play) {
            co_await cast->play();
        } else {
            co_await cast->pause();
        }
    } catch (const std::exception& error) {
        qCDebug(lcMusic) << "the cast did not follow:" << error.what();
        if (alive.alive() && m_cast == cast) {
            m_castPlaying = !play;
            notify();
        }
    }
}

void NowPlayingDetails::pauseCast() {
    if (!m_cast || !m_castPlaying) {
        return;
    }
    m_castPlaying = false;
    notify();
    // Runs detached because this method is not a coroutine. The raw self pointer is used only
    // after the token check, and the cast is passed as its own shared pointer.
    async::detach(
        [](NowPlayingDetails* self, std::shared_ptr<MusicCast> cast,
           async::AliveToken alive) -> QCoro::Task<void> {
            try {
                co_await cast->pause();
            } catch (const std::exception& error) {
                qCDebug(lcMusic) << "the cast did not pause:" << error.what();
                if (alive.alive() && self->m_cast == cast) {
                    self->m_castPlaying = true;
                    self->notify();
                }
            }
        }(this, m_cast, m_alive.token()),
        QStringLiteral("music cast pause"));
}

// ---- another program ----

QCoro::Task<void> NowPlayingDetails::openExternally() {
    const std::optional<NowPlayingSong> song = m_hooks.song();
    if (!song) {
        co_return;
    }
    const async::AliveToken alive = m_alive.token();
    const PlayItem item = song->item;
    try {
        co_await m_hooks.player().pause();
    } catch (const std::exception& error) {
        qCDebug(lcMusic) << "the player did not pause:" << error.what();
    }
    // Stays false when the item has neither an asset nor an address, so that case shows the same
    // message as a failed opening.
    bool opened = false;
    if (item.asset()) {
        opened = co_await LibraryService::openExternally(item.asset());
    } else if (item.uri()) {
        opened = co_await LibraryService::openUrlExternally(*item.uri());
    }
    if (!opened && alive.alive()) {
        m_hooks.message(AppStrings::current().couldntOpenVideo());
    }
}
