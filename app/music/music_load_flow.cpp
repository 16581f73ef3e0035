/*
 * Opens the queue's current song in the player and starts the work that follows: art, spectrum,
 * lyrics, gain and equaliser. Each load, stop, release or takeover of a preloaded song raises
 * m_gen, and a coroutine resuming with an older number ends without touching anything. m_entry is
 * the player's entry for the open song and is empty while one is loading, which is how end events
 * are matched to songs. ranOn() takes over a song that the player has already moved to, so it
 * repeats the bookkeeping of a load without opening anything.
 */
#include "app/music/music_load_flow.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/models/play_item.h"
#include "app/music/music_eq.h"
#include "app/music/music_fades.h"
#include "app/music/music_level.h"
#include "app/music/music_library.h"
#include "app/music/music_logging.h"
#include "app/music/music_preload.h"
#include "app/music/music_queue.h"
#include "app/music/music_resume_store.h"
#include "app/music/music_session_keeper.h"
#include "app/music/music_song_infos.h"
#include "app/music/now_playing_details.h"
#include "app/music/song_tags.h"
#include "app/platform/abstract_media_player.h"
#include "app/player/format_playback_time.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_requests.h"

#include <exception>
#include <stdexcept>

using player_requests::fireAndForget;
using std::chrono::milliseconds;

namespace {

constexpr milliseconds kZero{0};
const QString kReplayGainTag = QStringLiteral("replaygain_track_gain");

// A task that does nothing, for release() to hand out when this object is gone.
QCoro::Task<void> nothing() {
    co_return;
}

} // namespace

MusicLoadFlow::MusicLoadFlow(MusicLoadParts parts, MusicLoadHooks hooks)
    : m_parts(parts), m_hooks(std::move(hooks)) {}

MusicLoadFlow::~MusicLoadFlow() = default;

AbstractMediaPlayer& MusicLoadFlow::player() const {
    return m_hooks.handler().player();
}

std::function<bool()> MusicLoadFlow::supersededTest(quint64 gen) const {
    // The alive test must come first, since m_gen can be read only while the object exists. The
    // number is captured by value: a test made for 7 turns true as soon as m_gen is 8.
    return [this, alive = m_alive.token(), gen] { return !alive.alive() || m_gen != gen; };
}

void MusicLoadFlow::load(MusicLoadRequest request) {
    async::detach(loadCurrent(request), QStringLiteral("music load"));
}

void MusicLoadFlow::stop() {
    // Makes running loads and lookups give up at their next check; the player itself is not
    // stopped here.
    ++m_gen;
    m_entry.reset();
    m_loading = false;
    m_lyricsLoading = false;
}

bool MusicLoadFlow::endCounts(qint64 entry) {
    if (!m_entry) {
        // The end may arrive before open() returns and m_entry is known. It is noted instead of
        // counted, and loadCurrent() compares it later.
        m_endedWhileLoading = entry;
        return false;
    }
    return entry == *m_entry;
}

void MusicLoadFlow::reset() {
    m_currentFile.reset();
    // Stays true until loadLyrics() finishes, a load fails or stop() is called.
    m_lyricsLoading = true;
    m_parts.details.clearLyricsAndSpectrum();
    m_parts.fades.cancel();
    // Back to 1 until the new song's tags are read, so the previous song's gain does not carry
    // over.
    m_parts.level.setGainFactor(1.0);
}

QCoro::Task<void> MusicLoadFlow::loadCurrent(MusicLoadRequest request) {
    // Raised before anything else, so work for the previous song is already superseded when its
    // state is cleared below.
    const quint64 gen = ++m_gen;
    const std::function<bool()> superseded = supersededTest(gen);
    m_entry.reset();
    m_endedWhileLoading.reset();
    m_parts.preload.withdraw();
    m_parts.details.stopCast();
    reset();
    // Comes after reset(), which has put the gain factor back to 1. With a fade-in the song starts
    // silent and rampIn() raises it after the open.
    fireAndForget(player().setVolume(request.fadeIn ? 0.0 : m_hooks.level()), "music volume");
    m_loading = true;
    m_parts.session.startAt(request.from);
    m_hooks.setPosition(request.from);
    m_hooks.changed();

    const PlayItem item = m_parts.queue.current();
    const bool library = item.asset() != nullptr;
    // Runs detached, so slow art does not hold up the sound.
    loadArt(item, gen);
    milliseconds from = request.from;
    try {
        // A saved position is used only for a long library song asked for from the start; an
        // explicit start position wins.
        if (library && from == kZero && item.duration() >= kLongSong) {
            from = MusicResumeStore::positionOf(item.id());
            if (from > kZero) {
                m_hooks.setPosition(from);
            }
        }
        std::optional<QString> file;
        if (library) {
            file = co_await item.asset()->file();
            if (superseded()) {
                co_return;
            }
            if (!file) {
                // Starts a load of its own or stops, so this coroutine must return right after it.
                dropMissing(item.id(), request.play);
                co_return;
            }
            loadSpectrum(*file, gen);
        }
        m_parts.infos.publish(m_hooks.handler(), item);
        // Items outside the library have no file and need an address. Throwing leads to the same
        // handling as a failed open.
        if (!file && !item.uri()) {
            throw std::runtime_error("the item has neither a file nor an address");
        }
        const QString location = file ? *file : item.uri()->toString(QUrl::FullyEncoded);
        // Named, not a temporary inside the co_await: GCC 12 destroys aggregate temporaries
        // of a co_await's operand twice (a stream's headers were freed twice).
        const OpenOptions options{.start = from > kZero ? std::optional(from) : std::nullopt,
                                  .headers = item.headers(),
                                  .play = request.play};
        co_await player().open(location, options);
        if (superseded()) {
            co_return;
        }
        m_entry = player().state().entry;
        // If the end of entry 7 was noted and the open returns entry 7, this is true; an end noted
        // for entry 6 belongs to the previous song and is ignored.
        const bool endedAlready = m_endedWhileLoading == m_entry;
        m_currentFile = file;
        m_loading = false;
        m_hooks.changed();
        if (request.fadeIn) {
            async::detach(m_parts.fades.rampIn(*request.fadeIn), QStringLiteral("music ramp-in"));
        }
        if (request.play && from > kZero && item.duration() >= kLongSong) {
            m_hooks.message(AppStrings::current().resumedFrom(formatPlaybackTime(from)));
        }
        // Detached, so reading tags and searching lyrics delays neither the equaliser nor the
        // preload.
        async::detach(loadLyrics(gen), QStringLiteral("music tags"));
        if (request.play && library) {
            MusicLibrary::instance().notePlayed(item.id());
        }
        co_await m_parts.eq.applySaved(superseded);
        if (superseded()) {
            co_return;
        }
        m_hooks.syncPreload();
        // The player must still report completion: if playback was restarted since the end was
        // noted, that end no longer counts.
        if (endedAlready && player().state().completed) {
            // The song ended before its open's answer came back: its end counts now.
            m_hooks.ended();
        }
    } catch (const std::exception& error) {
        // A newer load owns the flags by now, so an old failure must neither clear them nor show a
        // message.
        if (superseded()) {
            co_return;
        }
        qCDebug(lcMusic) << "the song did not open:" << error.what();
        m_loading = false;
        m_lyricsLoading = false;
        m_hooks.changed();
        m_hooks.message(AppStrings::current().couldntOpenVideo());
    }
}

void MusicLoadFlow::dropMissing(const QString& id, bool play) {
    m_hooks.message(AppStrings::current().fileNotFound());
    // Only this song is gone: the rest of the queue and the session stay. The song that followed
    // opens as this one would have; past the end the new last song waits, paused.
    MusicQueue& queue = m_parts.queue;
    // Worked out before remove() changes the list. In A, B, C with B missing, C followed and opens
    // with the play wish. In A, B, B nothing else followed, so A opens paused.
    bool followed = false;
    for (int i = queue.index() + 1; i < queue.size(); ++i) {
        followed = followed || queue.items().at(i).id() != id;
    }
    if (queue.remove({id}) == MusicQueue::Removal::Emptied) {
        // Nothing is left to open when the missing song was the only one in the queue.
        m_hooks.stop();
        return;
    }
    load(MusicLoadRequest{.fadeIn = std::nullopt, .from = kZero, .play = play && followed});
    m_hooks.saveQueue();
    m_hooks.changed();
}

// ---- the preloaded song ----

void MusicLoadFlow::ranOn() {
    const std::optional<QString> id = m_parts.preload.takeOver();
    if (!id) {
        return;
    }
    // Without a place for the song in the queue, the takeover is abandoned and the usual skip
    // decides what plays.
    const std::optional<int> at = m_parts.queue.adoptionIndex(*id);
    if (!at) {
        m_hooks.skipNext();
        return;
    }
    // Ends the previous song's lookups, as a load would.
    const quint64 gen = ++m_gen;
    m_parts.queue.setIndex(*at);
    const MediaPlaylist& playlist = player().state().playlist;
    // The index may lie outside the list, for instance -1; m_entry then keeps its value.
    if (playlist.index >= 0 && playlist.index < playlist.entries.size()) {
        m_entry = playlist.entries.at(playlist.index).id;
    }
    reset();
    fireAndForget(player().setVolume(m_hooks.level()), "music volume");
    m_parts.session.startAt(kZero);
    m_hooks.setPosition(kZero);
    const PlayItem item = m_parts.queue.current();
    PlaybackAudioHandler& handler = m_hooks.handler();
    m_parts.infos.publish(handler, item);
    // The player knows the real length by now, so it replaces the published one; a zero length
    // means it is not known yet.
    if (player().state().duration > kZero && handler.currentMedia()) {
        NowPlayingItem shown = *handler.currentMedia();
        shown.duration = player().state().duration;
        handler.publishMedia(std::move(shown));
    }
    m_hooks.changed();
    m_hooks.saveQueue();
    m_parts.details.updateWidget(false);
    loadArt(item, gen);
    MusicLibrary::instance().notePlayed(item.id());
    // The opposite sense of supersededTest(): true while this song is still the current one.
    m_parts.preload.dropFinished(
        [this, alive = m_alive.token(), gen] { return alive.alive() && m_gen == gen; });
    async::detach(finishAdoption(item, gen), QStringLiteral("music adoption"));
}

QCoro::Task<void> MusicLoadFlow::finishAdoption(PlayItem item, quint64 gen) {
    const async::AliveToken alive = m_alive.token();
    std::optional<QString> file;
    try {
        if (item.asset()) {
            file = co_await item.asset()->file();
        }
    } catch (const std::exception&) {
        // The song is already playing, so a failed file lookup only costs the spectrum and is not
        // reported.
        file.reset();
    }
    if (!alive.alive() || m_gen != gen) {
        co_return;
    }
    // Set before loadLyrics() starts, because the lyrics search reads it.
    m_currentFile = file;
    if (file) {
        loadSpectrum(*file, gen);
    }
    async::detach(loadLyrics(gen), QStringLiteral("music tags"));
    m_hooks.syncPreload();
}

// ---- what follows a load ----

QCoro::Task<void> MusicLoadFlow::loadLyrics(quint64 gen) {
    const std::function<bool()> superseded = supersededTest(gen);
    // A copy, since the queue may change during the waits below.
    const PlayItem item = m_parts.queue.current();
    std::optional<Lyrics> found;
    try {
        const SongTags tags = co_await SongTags::read(player().mpv(), m_parts.timers, superseded);
        if (superseded()) {
            co_return;
        }
        const double factor = MusicLevel::replayGainFactor(tags.value(kReplayGainTag));
        // A song without a gain tag gives 1, which equals the factor after reset(), so the volume
        // is left alone.
        if (factor != m_parts.level.gainFactor()) {
            m_parts.level.setGainFactor(factor);
            // A ramp-in picks the new level up at its next step.
            if (MusicLibrary::instance().replayGain() && !m_parts.fades.rampingIn()) {
                m_hooks.applyReplayGain();
            }
        }
        found = co_await m_parts.details.findLyrics(item, m_currentFile, tags, superseded);
    } catch (const std::exception& error) {
        qCDebug(lcMusic) << "the song's tags or lyrics could not be read:" << error.what();
    }
    if (superseded()) {
        co_return;
    }
    // Also reached after a failure, with nothing found, so the loading state ends either way.
    m_parts.details.setFoundLyrics(std::move(found));
    m_lyricsLoading = false;
    m_hooks.changed();
}

void MusicLoadFlow::loadArt(const PlayItem& item, quint64 gen) {
    async::detach(m_parts.details.loadArt(item, supersededTest(gen)), QStringLiteral("music art"));
}

void MusicLoadFlow::loadSpectrum(const QString& file, quint64 gen) {
    async::detach(m_parts.details.loadSpectrum(file, supersededTest(gen)),
                  QStringLiteral("music spectrum"));
}

// ---- release and reopen ----

QCoro::Task<std::function<QCoro::Task<void>()>> MusicLoadFlow::release() {
    const async::AliveToken alive = m_alive.token();
    AbstractMediaPlayer& p = player();
    // Position, play state and id are taken before the stop, which may change what the player
    // reports.
    const milliseconds position = p.state().position;
    const bool wasPlaying = p.state().playing;
    const QString id = m_parts.queue.isEmpty() ? QString() : m_parts.queue.current().id();
    m_parts.fades.cancel();
    // Cancels a load still under way, and the number doubles as a mark for the reopening: if 8 is
    // noted here and a skip makes it 9, the returned function does nothing.
    const quint64 gen = ++m_gen;
    m_parts.preload.withdraw();
    m_loading = true;
    m_hooks.changed();
    try {
        co_await p.stop();
    } catch (const std::exception& error) {
        // A failed stop is only logged; the caller still gets its way back to the song.
        qCDebug(lcMusic) << "the player did not stop:" << error.what();
    }
    co_return [this, alive, gen, id, position, wasPlaying] {
        // The caller may keep the function longer than this object lives, so the token is tested
        // before any member is used.
        return alive.alive() ? reopenAfterRelease(gen, id, position, wasPlaying) : nothing();
    };
}

QCoro::Task<void> MusicLoadFlow::reopenAfterRelease(quint64 gen, QString id, milliseconds from,
                                                    bool play) {
    // Only the song that was released, and only when nothing was loaded since: a skip or a new
    // queue meanwhile has its own song playing.
    if (!m_hooks.active() || m_gen != gen || m_parts.queue.isEmpty() ||
        m_parts.queue.current().id() != id) {
        co_return;
    }
    // Goes through the normal load, so the song gets a new generation, and its tags and equaliser
    // are applied again.
    co_await loadCurrent(MusicLoadRequest{.fadeIn = std::nullopt, .from = from, .play = play});
}
