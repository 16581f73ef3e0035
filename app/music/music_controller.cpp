/*
 * Drives the shared player through a queue of songs, turning user commands and player events into
 * loads, seeks, fades and session writes. start() takes the player and subscribes to its events;
 * stop() undoes that, and m_active marks the time between, which most commands check first.
 * Changes of song go through m_loads, whose load number lets a waiting coroutine see that it has
 * been overtaken. An end of song reaches the next one by one of three ways: the player runs on
 * into a preloaded entry, a crossfade opens it early, or onCompleted() skips to it.
 */
#include "app/music/music_controller.h"

#include "app/async/detach.h"
#include "app/music/music_cast.h"
#include "app/music/music_eq.h"
#include "app/music/music_level.h"
#include "app/music/music_library.h"
#include "app/music/music_logging.h"
#include "app/music/music_session_keeper.h"
#include "app/music/music_session_store.h"
#include "app/music/music_sleep_timer.h"
#include "app/music/timer_wait.h"
#include "app/network/cast_target.h"
#include "app/platform/abstract_media_player.h"
#include "app/platform/mpv_names.h"
#include "app/player/audio_handler.h"
#include "app/player/eq_filter.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_requests.h"
#include "app/shell/screen_timer.h"

#include <algorithm>
#include <cmath>
#include <exception>

using player_requests::fireAndForget;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

// Not owned. While it is null, instance() falls back to the application's own controller.
MusicController* g_installed = nullptr;

constexpr milliseconds kZero{0};
} // namespace

MusicController::MusicController(QObject* parent)
    : MusicController(MusicControllerServices::defaults(), parent) {}

// Members are built in the order of their declaration, which this list relies on: m_timers reads
// m_services, and m_loads keeps company with the queue, fades, level and other parts that must
// exist before it. The hooks capture this and look the player up on each call, so no player
// reference is stored here.
MusicController::MusicController(MusicControllerServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services)),
      m_timers(m_services.timers != nullptr ? *m_services.timers : ScreenTimers::system()),
      m_stopOwner(PlaybackAudioHandler::newStopOwner()), m_repeat(PlayerPrefs::repeat),
      m_infos(m_services.fetchAudioInfo),
      m_fades([this]() -> AbstractMediaPlayer& { return player(); }, m_timers,
              [this] { return level(); }),
      m_preload([this]() -> AbstractMediaPlayer& { return player(); },
                [this] { return preloadWish(); }),
      m_tail(m_timers),
      m_sleep(m_timers, this, [this](microseconds fadeLength) { sleep(fadeLength); }),
      m_eq([this]() -> AbstractMediaPlayer& { return player(); }, [this] { Q_EMIT changed(); }),
      m_details(NowPlayingHooks{
          .player = [this]() -> AbstractMediaPlayer& { return player(); },
          .song = [this] { return nowPlayingSong(); },
          .loadGen = [this] { return m_loads.gen(); },
          .changed = [this] { Q_EMIT changed(); },
          .message = [this](const QString& text) { Q_EMIT messages(text); },
          .artLoaded =
              [this](const QString& id, const std::optional<QByteArray>& art) {
                  handler().publishArt(id, art);
              },
          .albumArt = m_services.albumArt,
          .audioSpectrum = m_services.audioSpectrum,
          .makeCast = m_services.makeCast,
          .wakeLock = m_services.wakeLock,
      }),
      m_loads(MusicLoadParts{.queue = m_queue,
                             .fades = m_fades,
                             .level = m_level,
                             .preload = m_preload,
                             .session = m_session,
                             .eq = m_eq,
                             .infos = m_infos,
                             .details = m_details,
                             .timers = m_timers},
              MusicLoadHooks{
                  .handler = [this]() -> PlaybackAudioHandler& { return handler(); },
                  .active = [this] { return m_active; },
                  .level = [this] { return level(); },
                  .setPosition = [this](milliseconds position) { setPosition(position); },
                  .changed = [this] { Q_EMIT changed(); },
                  .message = [this](const QString& text) { Q_EMIT messages(text); },
                  .saveQueue = [this] { saveQueue(); },
                  .syncPreload = [this] { syncPreload(); },
                  .applyReplayGain = [this] { applyReplayGain(); },
                  .ended = [this] { onCompleted(true); },
                  .skipNext = [this] { skipNext(); },
                  .stop = [this] { stop(); },
              }) {
    m_lastPositionAt = now();
}

// Clears the installed pointer only when it points here, so destroying one controller cannot
// uninstall another.
MusicController::~MusicController() {
    if (g_installed == this) {
        g_installed = nullptr;
    }
}

MusicController& MusicController::instance() {
    if (g_installed) {
        return *g_installed;
    }
    // Created on first use and never deleted, so its destructor does not run during static
    // destruction, when Qt or the player might already be gone.
    static MusicController* own = new MusicController();
    return *own;
}

void MusicController::setInstanceForTesting(MusicController* controller) {
    g_installed = controller;
}

PlaybackAudioHandler& MusicController::handler() const {
    return m_services.handler ? m_services.handler() : audioHandler();
}

AbstractMediaPlayer& MusicController::player() const {
    return handler().player();
}

milliseconds MusicController::now() const {
    return m_timers.now();
}

// ---- taking the player ----

void MusicController::attach() {
    // start() calls this for every new queue, so a second call must do nothing; otherwise each
    // player signal would be connected twice and one end of song would skip two songs.
    if (m_active) {
        return;
    }
    m_active = true;
    m_repeat = PlayerPrefs::repeat;
    AbstractMediaPlayer& p = player();
    // The connections are kept so that stop() can cut exactly these and leave other listeners of
    // the shared player alone.
    m_subscriptions.push_back(
        connect(&p, &AbstractMediaPlayer::completedChanged, this, &MusicController::onCompleted));
    m_subscriptions.push_back(
        connect(&p, &AbstractMediaPlayer::playlistChanged, this, &MusicController::onPlaylist));
    // libmpv reads ahead into the preloaded entry, so the change to it has no gap.
    fireAndForget(
        player_requests::mpvSet(p, QString::fromLatin1(mpv_names::property::prefetchPlaylist),
                                QString::fromLatin1(mpv_names::value::yes)),
        "music prefetch-playlist");
    m_subscriptions.push_back(
        connect(&p, &AbstractMediaPlayer::playingChanged, this, &MusicController::onPlaying));
    m_subscriptions.push_back(
        connect(&p, &AbstractMediaPlayer::positionChanged, this, &MusicController::onPosition));
    m_subscriptions.push_back(
        connect(&p, &AbstractMediaPlayer::durationChanged, this, &MusicController::onDuration));
    // Taking the player resets the rate, so a rate set while inactive does not carry over into the
    // new session.
    m_rate = 1.0;
    fireAndForget(p.setRate(1.0), "music rate");
    applyRepeat();
    // The skip routines let the desktop's media controls move through the queue.
    const auto whileAlive = [alive = m_alive.token()](std::function<void()> routine) {
        // The handler keeps these routines and may call them after the controller has been
        // destroyed. The token is checked before the captured this is used, which makes a late
        // call do nothing.
        return [alive, routine = std::move(routine)] {
            if (alive.alive()) {
                routine();
            }
        };
    };
    handler().setOnStop(m_stopOwner, whileAlive([this] { stop(); }),
                        whileAlive([this] { skipNext(); }), whileAlive([this] { skipPrevious(); }));
    // mpv caps the volume at 130 by default, while level() can reach 200 with the user's volume
    // and replay gain.
    fireAndForget(player_requests::mpvSet(p, QString::fromLatin1(mpv_names::property::volumeMax),
                                          QStringLiteral("200")),
                  "music volume-max");
    applyReplayGain();
    async::detach(fetchInfos(), QStringLiteral("music metadata"));
}

// The rows may arrive after the controller has died or music has stopped, so the token is taken
// before the wait and checked before any member is touched. The empty check guards currentItem(),
// which needs a song. The media is published again only when refreshed() returns an item;
// changed() is emitted in either case.
QCoro::Task<void> MusicController::fetchInfos() {
    const async::AliveToken alive = m_alive.token();
    std::optional<AudioInfoMap> infos = co_await m_infos.fetch();
    if (!infos || !alive.alive() || !m_active) {
        co_return;
    }
    m_infos.set(std::move(*infos));
    if (!m_queue.isEmpty()) {
        std::optional<NowPlayingItem> shown =
            m_infos.refreshed(handler().currentMedia(), currentItem());
        if (shown) {
            updateWidget();
            handler().publishMedia(std::move(shown));
        }
    }
    Q_EMIT changed();
}

// ---- the queue ----

void MusicController::start(QList<PlayItem> items, int index, MusicStartOptions options) {
    if (items.isEmpty()) {
        return;
    }
    // A crossfade of the song that played before must not go on under the new choice.
    dropTail();
    // Read before attach(), which sets m_active. The details are seeded only when music has just
    // taken the player, not when a new queue replaces a playing one.
    const bool wasActive = m_active;
    attach();
    m_queue.start(items, index, options.shuffle);
    if (!wasActive) {
        m_details.seed(m_queue.current().id());
    }
    m_shuffle = options.shuffle;
    // A negative start position is raised to zero, so from = -500 ms opens the song at its
    // beginning.
    m_loads.load(MusicLoadRequest{
        .fadeIn = std::nullopt, .from = std::max(options.from, kZero), .play = options.play});
    saveQueue();
    Q_EMIT changed();
}

void MusicController::jumpTo(int i) {
    // The current index counts as nothing to do. Callers that need the same index opened again
    // therefore go around this method: afterRemoval() calls load() itself, and skipNext() seeks
    // when the queue has one song.
    if (!m_active || i == m_queue.index() || i < 0 || i >= m_queue.size()) {
        return;
    }
    dropTail();
    m_queue.setIndex(i);
    m_loads.load(MusicLoadRequest{});
    saveQueue();
}

void MusicController::skipNext() {
    if (!m_active) {
        return;
    }
    // With three songs at index 2, repeat all wraps to index 0, while off and one do nothing here.
    // With a single song, jumpTo(0) would return early because 0 is already current, so that song
    // is sought back to zero and played, which also starts it again after it has ended.
    if (m_queue.canNext()) {
        jumpTo(m_queue.index() + 1);
    } else if (m_repeat == PlayRepeat::all) {
        if (m_queue.size() == 1) {
            // The player is a parameter and not a capture: the lambda object dies at the end of
            // this statement, while the coroutine runs on with parameters kept in its own frame. A
            // capture would dangle after the first wait.
            async::detach(
                [](AbstractMediaPlayer& p) -> QCoro::Task<void> {
                    try {
                        co_await p.seek(kZero);
                        co_await p.play();
                    } catch (const std::exception& error) {
                        qCDebug(lcMusic) << "restarting the song failed:" << error.what();
                    }
                }(player()),
                QStringLiteral("music restart"));
        } else {
            jumpTo(0);
        }
    }
}

void MusicController::skipPrevious() {
    if (!m_active) {
        return;
    }
    // The limit is exclusive: at 2999 ms the song before opens, at 3000 ms the current one
    // restarts. The first song of the queue restarts at any position, without wrapping to the
    // last.
    if (m_queue.index() > 0 && player().state().position < kRestartAfter) {
        jumpTo(m_queue.index() - 1);
    } else {
        fireAndForget(player().seek(kZero), "music restart");
    }
}

void MusicController::playNext(QList<PlayItem> items) {
    enqueue(std::move(items), true);
}

void MusicController::addToQueue(QList<PlayItem> items) {
    enqueue(std::move(items), false);
}

void MusicController::enqueue(QList<PlayItem> items, bool next) {
    if (items.isEmpty()) {
        return;
    }
    // With no music playing there is no place to insert, so the songs become a new queue and
    // `next` has no meaning.
    if (!m_active) {
        start(std::move(items), 0);
        return;
    }
    if (!m_queue.enqueue(items, next)) {
        return;
    }
    saveQueue();
    syncPreload();
    Q_EMIT changed();
}

void MusicController::removeSongs(QSet<QString> ids) {
    if (!m_active) {
        return;
    }
    afterRemoval(m_queue.remove(ids));
}

void MusicController::removeAt(int i) {
    if (!m_active) {
        return;
    }
    afterRemoval(m_queue.removeAt(i));
}

// Emptied returns early because stop() forgets the session and emits changed() itself.
// CurrentRemoved opens the song now at the current index and passes m_playing, so removing a song
// while paused leaves music paused. Kept leaves the current song playing, but the one after it may
// differ, so only the preload is planned again.
void MusicController::afterRemoval(MusicQueue::Removal removal) {
    switch (removal) {
    case MusicQueue::Removal::None:
        return;
    case MusicQueue::Removal::Emptied:
        stop();
        return;
    case MusicQueue::Removal::CurrentRemoved:
        dropTail();
        m_loads.load(MusicLoadRequest{.fadeIn = std::nullopt, .from = kZero, .play = m_playing});
        break;
    case MusicQueue::Removal::Kept:
        syncPreload();
        break;
    }
    saveQueue();
    Q_EMIT changed();
}

void MusicController::moveInQueue(int from, int to) {
    if (!m_active || !m_queue.move(from, to)) {
        return;
    }
    saveQueue();
    syncPreload();
    Q_EMIT changed();
}

void MusicController::cycleRepeat() {
    m_repeat = m_repeat == PlayRepeat::off   ? PlayRepeat::one
               : m_repeat == PlayRepeat::one ? PlayRepeat::all
                                             : PlayRepeat::off;
    // m_repeat is a copy of the shared preference. Both are written here, and attach() reads the
    // preference again in case it changed while music was inactive.
    PlayerPrefs::repeat = m_repeat;
    fireAndForget(PlayerPrefs::save(), "player settings");
    applyRepeat();
    syncPreload();
    Q_EMIT changed();
}

// Must run again whenever m_repeat or the end-of-song sleep mode changes. A looping file would not
// stop at its end, so that mode turns the loop off, and setSleepTimer() calls this again to bring
// it back.
void MusicController::applyRepeat() {
    if (!m_active) {
        return;
    }
    // Repeat all is the controller's own wrap, never a loop of the player.
    const bool loop = m_repeat == PlayRepeat::one && !m_sleep.atEnd();
    fireAndForget(player().setLoop(loop ? LoopMode::File : LoopMode::None), "music loop");
}

void MusicController::setShuffle(bool on) {
    m_queue.setShuffle(on);
    m_shuffle = on;
    saveQueue();
    // Shuffling changes which song follows the current one, so a preloaded entry may now be the
    // wrong one.
    syncPreload();
    Q_EMIT changed();
}

void MusicController::playOrPause() {
    if (!m_active) {
        return;
    }
    dropTail();
    // During a cast the local player stays paused, so there is no sound here to fade.
    if (MusicLibrary::instance().fade() && !castSession()) {
        // A second press during a fade-out turns it into a fade-in.
        const bool out = player().state().playing && !m_fades.fadingOut();
        async::detach(m_fades.fade(out), QStringLiteral("music fade"));
        return;
    }
    // A cancelled fade can leave the player at a lowered volume, so the full level is set again
    // before play is toggled.
    m_fades.cancel();
    fireAndForget(player().setVolume(level()), "music volume");
    fireAndForget(player().playOrPause(), "music play or pause");
}

void MusicController::stop(bool handOver) {
    if (!m_active) {
        return;
    }
    // Cleared before anything else: a nested stop() returns at once, saveQueue() no longer writes,
    // and coroutines that resume later see that music has ended. nowPlayingSong() also gives
    // nothing from here on, which is what updateWidget() below relies on.
    m_active = false;
    m_loads.stop();
    // Cut before the player is changed below, so the events those changes cause do not reach
    // onCompleted() or onPlaylist().
    for (const QMetaObject::Connection& subscription : m_subscriptions) {
        disconnect(subscription);
    }
    m_subscriptions.clear();
    m_preload.withdraw();
    AbstractMediaPlayer& p = player();
    fireAndForget(
        player_requests::mpvSet(p, QString::fromLatin1(mpv_names::property::prefetchPlaylist),
                                QString::fromLatin1(mpv_names::value::no)),
        "music prefetch-playlist");
    m_sleep.clear();
    m_fades.cancelSleep();
    if (!handOver) {
        MusicSessionKeeper::clear();
    }
    stopCast();
    m_playing = false;
    m_details.clearLyricsAndSpectrum();
    m_fades.cancel();
    dropTail();
    m_level.reset();
    // Removes the callbacks registered in attach(), using the same owner number, so the desktop's
    // controls no longer reach this queue.
    handler().clearOnStop(m_stopOwner);
    // Volume, loop and filter go back to neutral even on a hand-over, because the next user of the
    // shared player would otherwise inherit music's settings. The rate is reset and the player
    // released only when nobody is taking over.
    fireAndForget(p.setVolume(100.0), "music volume");
    fireAndForget(p.setLoop(LoopMode::None), "music loop");
    m_eq.forgetFilter();
    fireAndForget(player_requests::mpvSet(p, QString::fromLatin1(mpv_names::property::af), {}),
                  "music af");
    updateWidget();
    if (!handOver) {
        fireAndForget(p.setRate(1.0), "music rate");
        async::detach(handler().release(), QStringLiteral("music release"));
    }
    Q_EMIT changed();
}

void MusicController::saveQueue() {
    // The queue keeps its songs after stop(). Without this check, setShuffle() while inactive
    // would write back a session that stop() had just cleared.
    if (m_active) {
        MusicSessionKeeper::saveQueue(m_queue);
    }
}

QCoro::Task<void> MusicController::restore(QHash<QString, MediaAssetPtr> songs) {
    const std::optional<MusicSession> session = MusicSessionStore::load();
    // The player may already be in use by something other than music, so current media in the
    // handler prevents the restore as well as an active queue does.
    if (!session || m_active || handler().currentMedia()) {
        co_return;
    }
    std::optional<MusicRestorePlan> plan = MusicSessionKeeper::plan(session, songs);
    if (plan) {
        // Shuffle stays off so the items keep the plan's order and plan->index still points at the
        // right song.
        start(std::move(plan->items), plan->index,
              MusicStartOptions{.shuffle = false, .play = false, .from = plan->from});
    }
}

void MusicController::updateInfo(AudioInfoMap infos) {
    if (!m_active) {
        return;
    }
    m_infos.set(std::move(infos));
    Q_EMIT changed();
    updateWidget();
}

bool MusicController::isCurrent(const QString& id) const {
    // The queue outlives stop(), so its current song counts only while music is active.
    return m_active && !m_queue.isEmpty() && currentItem().id() == id;
}

QString MusicController::titleOf(const PlayItem& item) const {
    return m_infos.titleOf(item);
}

// An empty result tells the details that nothing plays. Artist and album stay empty for a song
// without a metadata row.
std::optional<NowPlayingSong> MusicController::nowPlayingSong() const {
    if (!m_active || m_queue.isEmpty()) {
        return std::nullopt;
    }
    NowPlayingSong song{.item = currentItem(),
                        .file = currentFile(),
                        .title = titleOf(currentItem()),
                        .artist = {},
                        .album = {},
                        .duration = m_duration,
                        .playing = m_playing};
    const auto info = infos().constFind(song.item.id());
    if (info != infos().cend()) {
        song.artist = info->artist;
        song.album = info->album;
    }
    return song;
}

// ---- player events ----

void MusicController::onPlaying(bool playing) {
    m_playing = playing;
    Q_EMIT changed();
    updateWidget();
}

// The position is stored first so the session and the clock are up to date before a crossfade
// starts. A preload still pending is tried again once the song passes kLeadIn, the same limit
// preloadWish() uses for `ready`.
void MusicController::onPosition(milliseconds position) {
    setPosition(position);
    maybeCrossfade(position);
    if (m_preload.pending() && m_playing && !loading() && position >= MusicPreload::kLeadIn) {
        syncPreload();
    }
}

void MusicController::onDuration(milliseconds duration) {
    if (duration != m_duration) {
        m_duration = duration;
        Q_EMIT durationChanged(duration);
    }
}

// Entry 0 is the song that was opened and entry 1 the preloaded one, so index 1 means the change
// has happened. ranOn() then adopts the song already playing and does not open it again.
void MusicController::onPlaylist(const MediaPlaylist& playlist) {
    // The player has moved on to the preloaded entry by itself.
    if (m_preload.preloadedId() && !loading() && playlist.index == 1 &&
        playlist.entries.size() >= 2) {
        m_loads.ranOn();
    }
}

void MusicController::onCompleted(bool completed) {
    if (!completed) {
        return;
    }
    // Only the end of the song music opened or moved on to counts: the song before may still
    // end after a crossfade or a skip has moved the queue on.
    if (!m_loads.endCounts(player().state().entry)) {
        return;
    }
    // Calling setSleepTimer() without arguments turns the timer off, which also restores a
    // repeat-one loop and allows preloading again.
    if (m_sleep.atEnd()) {
        // The player stays at the end of the song.
        setSleepTimer();
        return;
    }
    if (!m_preload.preloadedId()) {
        skipNext();
        return;
    }
    // The load number is captured now. If the player takes over the preloaded song or the user
    // picks another within the grace time, the number or the preload has changed and the skip is
    // dropped, which avoids skipping a song twice.
    async::detach(graceThenSkip(m_loads.gen()), QStringLiteral("music completion"));
}

QCoro::Task<void> MusicController::graceThenSkip(quint64 gen) {
    const async::AliveToken alive = m_alive.token();
    co_await waitFor(m_timers, kCompletionGrace);
    // The player did not take the preloaded song over: open the next one.
    if (alive.alive() && m_active && m_loads.gen() == gen && m_preload.preloadedId()) {
        skipNext();
    }
}

void MusicController::setPosition(milliseconds position) {
    if (position != m_position) {
        m_position = position;
        Q_EMIT positionChanged(position);
    }
    // Stored even when the position is unchanged: positionNow() counts on from this pair, so each
    // report must restart its clock.
    m_lastPosition = position;
    m_lastPositionAt = now();
    if (loading()) {
        return;
    }
    // Only a long library song passes its id, since its place is remembered by song; others pass
    // nothing and only the session position moves.
    const bool longSong =
        m_active && m_duration >= kLongSong && !m_queue.isEmpty() && currentItem().asset();
    m_session.moved(position, m_duration,
                    longSong ? std::optional(currentItem().id()) : std::nullopt);
}

// ---- gapless change ----

std::optional<PlayItem> MusicController::upNext() const {
    // With a crossfade set, the next song is opened by crossfade() and must not also sit in the
    // player's playlist. Repeat one, the end-of-song mode and a cast have no next song for the
    // local player to run on into.
    if (PlayerPrefs::crossfade != 0 || m_repeat == PlayRepeat::one || m_sleep.atEnd() ||
        castSession() || m_queue.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<int> next = m_queue.nextIndex(m_repeat);
    if (!next) {
        return std::nullopt;
    }
    return m_queue.items().at(*next);
}

PreloadWish MusicController::preloadWish() const {
    PreloadWish wish;
    // Three levels: not allowed while inactive or loading; allowed without a song, when nothing
    // fits; and ready only after kLeadIn of actual playing. A long next song is left out because
    // it may have to resume at a remembered place, which a preloaded entry would not do.
    wish.allowed = m_active && !loading();
    if (!wish.allowed) {
        return wish;
    }
    const std::optional<PlayItem> next = upNext();
    if (next && next->asset() && next->duration() < kLongSong) {
        wish.song = next;
    }
    wish.ready = m_playing && player().state().position >= MusicPreload::kLeadIn;
    return wish;
}

void MusicController::refreshPreload() {
    syncPreload();
}

// ---- crossfade ----

void MusicController::maybeCrossfade(milliseconds position) {
    const int seconds = PlayerPrefs::crossfade;
    if (seconds <= 0) {
        return;
    }
    if (loading() || !m_playing || castSession() || m_crossfadedLoad == m_loads.gen()) {
        return;
    }
    if (!hasNext() || m_repeat == PlayRepeat::one || m_sleep.atEnd() || !currentFile()) {
        return;
    }
    const milliseconds length = std::chrono::seconds(seconds);
    // The song must be at least three times the fade: with 5 s set, a 14 s song plays to its end
    // and changes without a crossfade.
    if (m_duration < 3 * length) {
        return;
    }
    const milliseconds remaining = m_duration - position;
    // With a 5 s crossfade and a 200 s song, the window runs from position 195000 to 199200 ms. A
    // seek past it leaves too little to fade, and the song ends normally.
    if (remaining <= length && remaining >= kCrossfadeLeast) {
        // Position reports keep coming while the second player is being prepared. Marking the load
        // makes each load start at most one crossfade; the next load has a new number.
        m_crossfadedLoad = m_loads.gen();
        async::detach(crossfade(*currentFile(), remaining), QStringLiteral("music crossfade"));
    }
}

// A second player carries on the end of this file with the same level, rate and filter, while
// `advance` moves the queue and opens the next song on the shared player with a fade-in. `wanted`
// turns false once another load or a stop comes. The wrap to index 0 is reached only when
// hasNext() allowed it in maybeCrossfade().
QCoro::Task<void> MusicController::crossfade(QString file, milliseconds remaining) {
    const quint64 gen = m_loads.gen();
    const async::AliveToken alive = m_alive.token();
    CrossfadeHooks hooks{
        .positionNow = [this] { return positionNow(); },
        .wanted = [this, alive, gen] { return alive.alive() && m_active && m_loads.gen() == gen; },
        .playing = [this] { return player().state().playing; },
        .advance =
            [this](milliseconds fade) {
                m_queue.setIndex(m_queue.canNext() ? m_queue.index() + 1 : 0);
                m_loads.load(MusicLoadRequest{.fadeIn = fade, .from = kZero, .play = true});
                saveQueue();
            },
    };
    // Named, not a temporary inside the co_await (GCC 12 destroys those twice).
    const CrossfadeSound sound{.volume = level(), .rate = m_rate, .filter = m_eq.filterText()};
    co_await m_tail.run(player(), file, remaining, sound, std::move(hooks));
}

// ---- sound ----

double MusicController::level() const {
    return m_level.level(MusicLibrary::instance().replayGain(), m_fades.sleepFactor());
}

void MusicController::setVolume(double percent) {
    m_level.setVolume(percent);
    // A running fade would go on writing its own steps over the volume set next, so it is
    // cancelled first.
    m_fades.cancelForVolume();
    if (m_active) {
        fireAndForget(player().setVolume(level()), "music volume");
    }
}

void MusicController::applyReplayGain() {
    if (!m_active) {
        return;
    }
    m_fades.cancelForVolume();
    fireAndForget(player().setVolume(level()), "music volume");
}

double MusicController::replayGainFactor(const QString& text) {
    return MusicLevel::replayGainFactor(text);
}

QCoro::Task<void> MusicController::setEq(EqPreset preset, bool remember) {
    co_await m_eq.setPreset(preset, remember);
}

QCoro::Task<void> MusicController::setCustomEq(QList<double> gains, bool remember) {
    co_await m_eq.setCustom(std::move(gains), remember);
}

QString MusicController::customEqFilter(const QList<double>& gains) {
    return eq_filter::customEqFilter(gains);
}

void MusicController::setRate(double rate) {
    m_rate = rate;
    if (m_active) {
        fireAndForget(player().setRate(rate), "music rate");
    }
    Q_EMIT changed();
}

void MusicController::seekTo(milliseconds position) {
    if (!m_active) {
        return;
    }
    // The target is shown at once, without waiting for the player's report, so a slider does not
    // jump back while the seek is under way.
    setPosition(position);
    fireAndForget(player().seek(position), "music seek");
}

void MusicController::seekToFraction(double fraction) {
    if (!m_active) {
        return;
    }
    // A fraction of 0.25 in a 200000 ms song gives 50000 ms, rounded to the nearest millisecond.
    const milliseconds position{
        static_cast<qint64>(std::llround(static_cast<double>(m_duration.count()) * fraction))};
    setPosition(position);
    fireAndForget(player().seek(position), "music seek");
}

void MusicController::seekBy(milliseconds delta) {
    if (!m_active || m_duration <= kZero) {
        return;
    }
    // At 195 s of a 200 s song, +10 s lands on 200 s and not beyond. The duration check above also
    // keeps the bounds in order, which std::clamp requires.
    const milliseconds target = std::clamp(player().state().position + delta, kZero, m_duration);
    fireAndForget(player().seek(target), "music seek");
}

milliseconds MusicController::positionNow() const {
    if (!m_playing) {
        return m_lastPosition;
    }
    // 200 ms after a report at rate 1.5 the lead is 300 ms; after 1000 ms at rate 1 it is held at
    // 400 ms, so a stalled player does not let the clock run away. While paused the last report
    // stands.
    const double elapsed = static_cast<double>((now() - m_lastPositionAt).count()) * m_rate;
    const milliseconds lead{
        static_cast<qint64>(std::clamp(elapsed, 0.0, static_cast<double>(kClockLead.count())))};
    return m_lastPosition + lead;
}

// ---- sleep timer ----

void MusicController::setSleepTimer(std::optional<milliseconds> after, bool atEnd) {
    // A sleep fade under way ends, and the volume comes back.
    const bool wasFading = m_fades.sleepFading();
    // The order matters: sleepFading() is read before the fade is cancelled, and level() is
    // computed afterwards, because it includes the sleep factor.
    m_fades.cancelSleep();
    if (wasFading && m_active) {
        fireAndForget(player().setVolume(level()), "music volume");
    }
    m_sleep.set(after, atEnd);
    if (m_active) {
        // The end-of-song mode also stops a repeat-one loop and withdraws the preloaded song.
        applyRepeat();
        syncPreload();
    }
    Q_EMIT changed();
}

std::optional<milliseconds> MusicController::sleepRemaining() const {
    if (!m_sleep.at()) {
        return std::nullopt;
    }
    // The timer can fire a little late, so a time already passed counts as zero and never as
    // negative.
    return std::max(*m_sleep.at() - now(), kZero);
}

void MusicController::sleep(microseconds fadeLength) {
    // The timer is marked as reached before changed() goes out, so listeners do not read an old
    // countdown.
    m_sleep.reached();
    Q_EMIT changed();
    // A cast plays on the receiver while the local player waits paused: the receiver pauses.
    m_details.pauseCast();
    if (m_active && player().state().playing) {
        async::detach(m_fades.sleepFade(std::chrono::duration_cast<milliseconds>(fadeLength)),
                      QStringLiteral("music sleep fade"));
    }
}

// ---- now-playing details ----

void MusicController::updateWidget() {
    m_details.updateWidget(false);
}

QCoro::Task<void> MusicController::setLyrics(QString text) {
    co_await m_details.setLyrics(std::move(text));
}

QCoro::Task<bool> MusicController::findLyricsOnline() {
    co_return co_await m_details.findLyricsOnline();
}

void MusicController::nudgeLyrics(microseconds delta) {
    m_details.nudgeLyrics(delta);
}

QCoro::Task<void> MusicController::openExternally() {
    co_await m_details.openExternally();
}

QCoro::Task<std::function<QCoro::Task<void>()>> MusicController::releaseCurrentFile() {
    // The second player may still be reading the current song's file during a crossfade, so it is
    // dropped before the file is released.
    dropTail();
    co_return co_await m_loads.release();
}

// ---- casting ----

QCoro::Task<void> MusicController::startCast(CastTarget target) {
    // While a cast session is in place, castSession() makes upNext() and maybeCrossfade() decline
    // and playOrPause() skip its fade, since the sound comes from the receiver.
    co_await m_details.startCast(std::move(target));
}

QCoro::Task<void> MusicController::toggleCastPlayback() {
    co_await m_details.toggleCastPlayback();
}

void MusicController::setCastSession(std::shared_ptr<MusicCast> session, bool playing) {
    m_details.setCast(std::move(session), playing);
}

void MusicController::stopCast() {
    m_details.stopCast();
}
