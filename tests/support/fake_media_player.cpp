/*
 * Plays scripted media without decoding anything: state lives in m_state, and time moves only when
 * the clock reports an advance. A public call typically logs its name, then queues its state
 * change with later(), so effects and signals arrive from the event loop and not inside the call.
 * Opening is the exception with a life of its own: open() parks a request in m_pending, and
 * finishOpen() settles it, either from the queued step or when the test calls completeOpen() or
 * failOpen(). loadEntry() and unload() do the actual change of medium for opening, playlist moves,
 * removal and stopping.
 */
#include "tests/support/fake_media_player.h"

#include "app/platform/media_input_check.h"
#include "app/platform/media_player_error.h"

#include <QMetaObject>

#include <algorithm>

namespace testing_support {

namespace {
using Reason = MediaPlayerError::Reason;
using std::chrono::milliseconds;

std::exception_ptr failure(Reason reason, const char* message) {
    return std::make_exception_ptr(MediaPlayerError(reason, message));
}

MediaTrack track(int id, bool external = false, const QString& file = {}) {
    MediaTrack t;
    t.id = QString::number(id);
    t.isExternal = external;
    t.externalFilename = file;
    return t;
}
} // namespace

// Keeps mpv properties as plain text in the player's map and logs through the player's answer(),
// so a disposed player fails these calls like its own.
class FakeMediaPlayer::Backend : public MpvBackend {
public:
    explicit Backend(FakeMediaPlayer& player) : m_player(player) {}

    QCoro::Task<void> setPropertyText(const QString& name, const QString& value) override {
        PlayerReply<void> reply = m_player.answer("mpv.set");
        // Stored at the call, ahead of the reply, so a read started right afterwards already sees
        // the new value.
        m_player.m_mpvProperties.insert(name, value);
        co_await reply;
    }
    QCoro::Task<QString> propertyText(const QString& name) override {
        PlayerReply<void> reply = m_player.answer("mpv.get");
        // The value is taken before the wait; a write made while the reply is outstanding does not
        // change what this read returns.
        const std::optional<QString> value =
            m_player.m_mpvProperties.contains(name)
                ? std::optional<QString>(m_player.m_mpvProperties.value(name))
                : std::nullopt;
        co_await reply;
        if (!value) {
            throw MediaPlayerError(Reason::Rejected, "property unavailable");
        }
        co_return *value;
    }
    QCoro::Task<QVariant> command(const QStringList& args) override {
        PlayerReply<void> reply = m_player.answer("mpv.command");
        m_player.m_mpvCommands.append(args);
        // "af set <text>" as libmpv does it: a refused chain fails and the old one stays.
        const bool filterSet = args.size() == 3 && args.at(0) == u"af" && args.at(1) == u"set";
        const bool refused = filterSet && m_player.m_refusedFilters.contains(args.at(2));
        if (filterSet && !refused) {
            // Stores the accepted chain under "af", where propertyText("af") finds it.
            m_player.m_mpvProperties.insert(args.at(0), args.at(2));
        }
        co_await reply;
        if (refused) {
            throw MediaPlayerError(Reason::Rejected, "filter refused");
        }
        co_return QVariant();
    }

private:
    FakeMediaPlayer& m_player;
};

// Without a clock from the caller the player makes and owns one; a clock passed in is only
// borrowed and can drive several players.
FakeMediaPlayer::FakeMediaPlayer(FakeClock* clock, QObject* parent)
    : AbstractMediaPlayer(parent), m_ownClock(clock == nullptr ? new FakeClock : nullptr),
      m_clock(clock == nullptr ? m_ownClock.get() : clock), m_backend(new Backend(*this)) {
    connect(m_clock, &FakeClock::advanced, this, &FakeMediaPlayer::onAdvanced);
}

// A caller still waiting for an open gets an error here instead of waiting for a reply that can no
// longer come.
FakeMediaPlayer::~FakeMediaPlayer() {
    if (m_pending) {
        m_pending->reply.fail(failure(Reason::Disposed, "the player was disposed of"));
    }
}

// Filed under the normalised location, because open() and append() look media up in that form. A
// location the check rejects is kept as written.
void FakeMediaPlayer::addMedia(const QString& location, FakeMedia media) {
    m_media.insert(MediaInputCheck::playerLocation(location).value_or(location), media);
}

const FakeMedia& FakeMediaPlayer::mediaFor(const QString& location) const {
    const auto it = m_media.constFind(location);
    return it != m_media.cend() ? *it : m_defaultMedia;
}

// The list holds guarded pointers to players owned elsewhere; those already deleted have become
// null and are left out.
QList<FakeMediaPlayer*> FakeMediaPlayer::independents() const {
    QList<FakeMediaPlayer*> alive;
    for (const auto& player : m_independents) {
        if (player) {
            alive.append(player.data());
        }
    }
    return alive;
}

// Runs the step on a later turn of the event loop, in the order queued. Qt drops steps whose
// receiver is destroyed first, which is why they may capture this.
void FakeMediaPlayer::later(std::function<void()> step) {
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

// Logs the call even on a disposed player, where the reply fails at once. Otherwise success is
// queued here, before the caller can queue its own state step, so the reply succeeds ahead of the
// state change and its signals.
PlayerReply<void> FakeMediaPlayer::answer(const char* call) {
    m_calls.append(QString::fromLatin1(call));
    PlayerReply<void> reply;
    if (m_disposed) {
        reply.fail(failure(Reason::Disposed, "the player was disposed of"));
    } else {
        later([reply]() mutable { reply.succeed(); });
    }
    return reply;
}

// Like the setters below, it signals only a real change and stores the value first, so a slot that
// reads the state sees the new one.
void FakeMediaPlayer::setPlaying(bool playing) {
    if (playing != m_state.playing) {
        m_state.playing = playing;
        Q_EMIT playingChanged(playing);
    }
}

void FakeMediaPlayer::setPosition(milliseconds position) {
    if (position != m_state.position) {
        m_state.position = position;
        Q_EMIT positionChanged(position);
    }
}

void FakeMediaPlayer::setCompleted(bool completed) {
    if (completed != m_state.completed) {
        m_state.completed = completed;
        Q_EMIT completedChanged(completed);
    }
}

void FakeMediaPlayer::setPlaylist(MediaPlaylist playlist) {
    if (playlist != m_state.playlist) {
        m_state.playlist = std::move(playlist);
        Q_EMIT playlistChanged(m_state.playlist);
    }
}

// Makes a playlist entry the loaded medium, found by its id and not its index; the caller sets the
// playlist and its index beforehand. An unknown id changes nothing.
void FakeMediaPlayer::loadEntry(qint64 entry, bool play, milliseconds start) {
    const auto found =
        std::find_if(m_state.playlist.entries.cbegin(), m_state.playlist.entries.cend(),
                     [entry](const PlaylistEntry& e) { return e.id == entry; });
    if (found == m_state.playlist.entries.cend()) {
        return;
    }
    const FakeMedia& media = mediaFor(found->location);
    m_state.entry = entry;
    m_loaded = true;
    // m_paused keeps what was asked for, while m_state.playing is what listeners are told.
    // removeAt() relies on the former, since unload() clears only the latter.
    m_paused = !play;
    setCompleted(false);
    MediaTracks tracks = MediaTracks::none();
    if (media.width > 0) {
        tracks.video.append(track(1));
    }
    for (int i = 1; i <= media.audioTracks; ++i) {
        tracks.audio.append(track(i));
    }
    for (int i = 1; i <= media.subtitleTracks; ++i) {
        MediaTrack subtitle = track(i);
        // The scripted codecs are matched by position: with one codec given for three tracks,
        // tracks 2 and 3 become "subrip".
        subtitle.codec = i <= media.subtitleCodecs.size() ? media.subtitleCodecs.at(i - 1)
                                                          : QStringLiteral("subrip");
        tracks.subtitle.append(subtitle);
    }
    if (m_state.duration != media.duration) {
        m_state.duration = media.duration;
        Q_EMIT durationChanged(media.duration);
    }
    if (tracks != m_state.tracks) {
        m_state.tracks = tracks;
        Q_EMIT tracksChanged(tracks);
    }
    SelectedTracks selected;
    selected.video = media.width > 0 ? QStringLiteral("1") : QStringLiteral("no");
    selected.audio = media.audioTracks > 0 ? QStringLiteral("1") : QStringLiteral("no");
    selected.subtitle = QStringLiteral("no");
    if (selected != m_state.track) {
        m_state.track = selected;
        Q_EMIT selectedTracksChanged(selected);
    }
    if (m_state.width != media.width) {
        m_state.width = media.width;
        Q_EMIT widthChanged(media.width);
    }
    if (m_state.height != media.height) {
        m_state.height = media.height;
        Q_EMIT heightChanged(media.height);
    }
    // A start beyond the end is cut to it: 90 s into a 60 s medium gives 60 s. Playing comes last,
    // so its listeners find tracks, size and position already set.
    setPosition(std::min(start, media.duration));
    setPlaying(play);
}

// Clears what belongs to the loaded medium. Playlist, buffering, m_paused and the selected tracks
// stay as they are, so callers change those themselves where needed.
void FakeMediaPlayer::unload() {
    m_loaded = false;
    setPlaying(false);
    setCompleted(false);
    setPosition(milliseconds{0});
    if (m_state.duration != milliseconds{0}) {
        m_state.duration = milliseconds{0};
        Q_EMIT durationChanged(m_state.duration);
    }
    if (m_state.tracks != MediaTracks::none()) {
        m_state.tracks = MediaTracks::none();
        Q_EMIT tracksChanged(m_state.tracks);
    }
    if (m_state.width != 0) {
        m_state.width = 0;
        Q_EMIT widthChanged(0);
    }
    if (m_state.height != 0) {
        m_state.height = 0;
        Q_EMIT heightChanged(0);
    }
}

// Shows the state between the old medium and the new one: nothing loaded, a playlist of just the
// requested entry, and buffering on until the load succeeds.
void FakeMediaPlayer::replaceWith(qint64 entry, const QString& location) {
    unload();
    setPlaylist(MediaPlaylist{
        .entries = {PlaylistEntry{.id = entry, .location = location, .title = {}}}, .index = 0});
    if (!m_state.buffering) {
        m_state.buffering = true;
        Q_EMIT bufferingChanged(true);
    }
}

bool FakeMediaPlayer::completeOpen() {
    if (!m_pending) {
        return false;
    }
    finishOpen(true, {});
    return true;
}

bool FakeMediaPlayer::failOpen(const QString& text) {
    if (!m_pending) {
        return false;
    }
    finishOpen(false, text);
    return true;
}

// Settles the parked request; m_pending must be set, which all callers check first.
void FakeMediaPlayer::finishOpen(bool success, const QString& text) {
    // Taken out before any signal is sent, so a slot that calls open() again parks a fresh request
    // instead of superseding this one.
    Pending pending = std::move(*m_pending);
    m_pending.reset();
    // In this mode the old medium played on until now; otherwise the step queued by open() does
    // the replacement.
    if (m_keepPlayingWhileOpening) {
        replaceWith(pending.entry, pending.location);
    }
    if (!success) {
        Q_EMIT errorText(text);
        unload();
        MediaPlaylist playlist = m_state.playlist;
        // The failed entry stays listed, but no entry is current.
        playlist.index = -1;
        setPlaylist(playlist);
        pending.reply.fail(failure(Reason::LoadFailed, "loading failed"));
        return;
    }
    loadEntry(pending.entry, pending.play, pending.start);
    if (m_state.buffering) {
        m_state.buffering = false;
        Q_EMIT bufferingChanged(false);
    }
    pending.reply.succeed();
}

// Does not use answer(), because its reply has to wait for the load and not just for the next turn
// of the event loop. The attempt is recorded before the checks, so refused addresses appear in
// m_opens too.
QCoro::Task<void> FakeMediaPlayer::open(const QString& location, OpenOptions options) {
    m_calls.append(QStringLiteral("open"));
    m_opens.append(LoadRequest{location, options.start});
    if (m_disposed) {
        throw MediaPlayerError(Reason::Disposed, "the player was disposed of");
    }
    const std::optional<QString> target = MediaInputCheck::playerLocation(location);
    if (!target) {
        throw MediaPlayerError(Reason::Refused, "the address is not one a player opens");
    }
    if (!MediaInputCheck::headerLines(options.headers)) {
        throw MediaPlayerError(Reason::Refused, "a request header holds a line break or NUL");
    }
    // Reached only after the checks, so a refused address or header leaves an earlier open
    // running.
    if (m_pending) {
        m_pending->reply.fail(failure(Reason::Superseded, "a newer request came first"));
        m_pending.reset();
    }
    const qint64 entry = m_nextEntry++;
    PlayerReply<void> reply;
    m_pending = Pending{.entry = entry,
                        .location = *target,
                        .play = options.play,
                        .start = options.start.value_or(milliseconds{0}),
                        .reply = reply};
    // Copied at the call: whether this open fails, and with which text, is fixed now, while
    // loadEntry() looks up tracks and size again when it runs.
    const FakeMedia media = mediaFor(*target);
    later([this, entry, target = *target, media] {
        if (!m_keepPlayingWhileOpening) {
            replaceWith(entry, target);
        }
        // With two opens in a row, say entries 5 and 6, the step for 5 finds 6 pending and stops
        // here; the step for 6 finishes. With m_holdOpens the request stays parked until the test
        // settles it.
        if (m_holdOpens || !m_pending || m_pending->entry != entry) {
            return;
        }
        finishOpen(!media.fails, media.errorText);
    });
    co_await reply;
}

QCoro::Task<qint64> FakeMediaPlayer::append(const QString& location) {
    // Checked before answer(), so a refused address is not logged as a call, unlike in open().
    const std::optional<QString> target = MediaInputCheck::playerLocation(location);
    if (!target) {
        throw MediaPlayerError(Reason::Refused, "the address is not one a player opens");
    }
    PlayerReply<void> reply = answer("append");
    // The id is reserved at the call, so several appends get ids in call order before their
    // entries are listed.
    const qint64 entry = m_nextEntry++;
    later([this, entry, target = *target] {
        MediaPlaylist playlist = m_state.playlist;
        playlist.entries.append(PlaylistEntry{.id = entry, .location = target, .title = {}});
        setPlaylist(playlist);
    });
    co_await reply;
    co_return entry;
}

QCoro::Task<void> FakeMediaPlayer::removeAt(int index) {
    PlayerReply<void> reply = answer("removeAt");
    later([this, index] {
        MediaPlaylist playlist = m_state.playlist;
        // The index is judged against the playlist as it is when the step runs, after the steps
        // queued earlier.
        if (index < 0 || index >= playlist.entries.size()) {
            return;
        }
        const bool current = index == playlist.index;
        playlist.entries.removeAt(index);
        // Keeps index on the same entry: with entry 3 current, removing 1 makes it 2. If the
        // current entry itself goes, the one sliding into its place takes over, or -1 when it was
        // the last.
        if (index < playlist.index) {
            --playlist.index;
        } else if (current) {
            playlist.index = index < playlist.entries.size() ? index : -1;
        }
        setPlaylist(playlist);
        if (current) {
            unload();
            if (playlist.index >= 0) {
                // The successor starts from 0 and takes over the paused or playing wish of the
                // removed entry.
                loadEntry(playlist.entries.at(playlist.index).id, !m_paused, milliseconds{0});
            }
        }
    });
    co_await reply;
}

QCoro::Task<void> FakeMediaPlayer::play() {
    PlayerReply<void> reply = answer("play");
    later([this] {
        m_paused = false;
        // Playing after the end starts over from 0, since onAdvanced() leaves the position at the
        // duration.
        if (m_state.completed) {
            setCompleted(false);
            setPosition(milliseconds{0});
        }
        // With nothing loaded, playing stays false.
        setPlaying(m_loaded);
    });
    co_await reply;
}

QCoro::Task<void> FakeMediaPlayer::pause() {
    PlayerReply<void> reply = answer("pause");
    later([this] {
        m_paused = true;
        setPlaying(false);
    });
    co_await reply;
}

// Decides by the state at the call, not by steps still queued: two calls without a turn of the
// event loop between them take the same branch.
QCoro::Task<void> FakeMediaPlayer::playOrPause() {
    if (m_state.playing) {
        co_await pause();
    } else {
        co_await play();
    }
}

QCoro::Task<void> FakeMediaPlayer::seek(milliseconds position) {
    PlayerReply<void> reply = answer("seek");
    later([this, position] {
        if (!m_loaded) {
            return;
        }
        // Limited by the duration when the step runs: 75 s in a 60 s medium becomes 60 s. A seek
        // to the very end does not clear an earlier completion.
        const milliseconds target = std::clamp(position, milliseconds{0}, m_state.duration);
        setPosition(target);
        if (target < m_state.duration) {
            setCompleted(false);
        }
    });
    co_await reply;
}

QCoro::Task<void> FakeMediaPlayer::setRate(double rate) {
    PlayerReply<void> reply = answer("setRate");
    later([this, rate] {
        if (rate != m_state.rate) {
            m_state.rate = rate;
            Q_EMIT rateChanged(rate);
        }
    });
    co_await reply;
}

QCoro::Task<void> FakeMediaPlayer::setVolume(double percent) {
    PlayerReply<void> reply = answer("setVolume");
    const double volume = std::clamp(percent, 0.0, 200.0);
    later([this, volume] {
        if (volume != m_state.volume) {
            m_state.volume = volume;
            Q_EMIT volumeChanged(volume);
        }
    });
    co_await reply;
}

QCoro::Task<void> FakeMediaPlayer::setLoop(LoopMode mode) {
    PlayerReply<void> reply = answer("setLoop");
    later([this, mode] {
        if (mode != m_state.loop) {
            m_state.loop = mode;
            Q_EMIT loopChanged(mode);
        }
    });
    co_await reply;
}

// The id is taken as given, without a look at the track list; the same holds for subtitles below.
QCoro::Task<void> FakeMediaPlayer::selectAudioTrack(const QString& id) {
    PlayerReply<void> reply = answer("selectAudioTrack");
    later([this, id] {
        if (id != m_state.track.audio) {
            m_state.track.audio = id;
            Q_EMIT selectedTracksChanged(m_state.track);
        }
    });
    co_await reply;
}

QCoro::Task<void> FakeMediaPlayer::selectSubtitleTrack(const QString& id) {
    PlayerReply<void> reply = answer("selectSubtitleTrack");
    later([this, id] {
        if (id != m_state.track.subtitle) {
            m_state.track.subtitle = id;
            Q_EMIT selectedTracksChanged(m_state.track);
        }
    });
    co_await reply;
}

QCoro::Task<void> FakeMediaPlayer::addSubtitle(const QString& location, SubtitleSelect select) {
    const std::optional<QString> target = MediaInputCheck::playerLocation(location);
    if (!target) {
        throw MediaPlayerError(Reason::Refused, "the address is not one a player opens");
    }
    // A test may register the refused file as it passes it or in its normalised form.
    if (m_refusedSubtitles.contains(location) || m_refusedSubtitles.contains(*target)) {
        // As libmpv refuses a file it cannot read: an error text, a failed command, no change.
        m_calls.append(QStringLiteral("addSubtitle"));
        PlayerReply<void> refused;
        later([this, refused]() mutable {
            // The text is signalled before the reply fails, so a listener has it by the time the
            // caller sees the error.
            Q_EMIT errorText(QStringLiteral("Can not open external file."));
            refused.fail(failure(Reason::Rejected, "the subtitle file cannot be read"));
        });
        co_await refused;
        co_return;
    }
    PlayerReply<void> reply = answer("addSubtitle");
    later([this, target = *target, select] {
        QString id;
        if (select == SubtitleSelect::Cached) {
            // libmpv's "cached": a file added before is selected again instead of added twice.
            for (const MediaTrack& t : std::as_const(m_state.tracks.subtitle)) {
                if (t.isExternal && t.externalFilename == target) {
                    id = t.id;
                }
            }
        }
        if (id.isEmpty()) {
            // The number comes from the list's length before the append: a list of 4 gives the new
            // track the id "3".
            id = QString::number(m_state.tracks.subtitle.size() - 1);
            MediaTrack added = track(id.toInt(), true, target);
            // libmpv names SSA and ASS files' codec "ass".
            const bool styled = target.endsWith(QLatin1String(".ass"), Qt::CaseInsensitive) ||
                                target.endsWith(QLatin1String(".ssa"), Qt::CaseInsensitive);
            added.codec = styled ? QStringLiteral("ass") : QStringLiteral("subrip");
            m_state.tracks.subtitle.append(added);
            Q_EMIT tracksChanged(m_state.tracks);
        }
        // With Auto the track is listed but the selection stays; the other modes select it, new or
        // found again.
        if (select != SubtitleSelect::Auto && m_state.track.subtitle != id) {
            m_state.track.subtitle = id;
            Q_EMIT selectedTracksChanged(m_state.track);
        }
    });
    co_await reply;
}

QCoro::Task<void> FakeMediaPlayer::stop() {
    // The queued step of that open may still run, but finds nothing pending and does not load.
    if (m_pending) {
        m_pending->reply.fail(failure(Reason::Superseded, "a newer request came first"));
        m_pending.reset();
    }
    PlayerReply<void> reply = answer("stop");
    later([this] {
        unload();
        setPlaylist(MediaPlaylist{});
        if (m_state.buffering) {
            m_state.buffering = false;
            Q_EMIT bufferingChanged(false);
        }
    });
    co_await reply;
}

// Null stands for a player without an mpv behind it, so callers have to check.
MpvBackend* FakeMediaPlayer::mpv() {
    return m_mpvPresent ? m_backend.get() : nullptr;
}

// The new player follows the same clock, so one advance moves both. It gets a copy of the scripted
// media; additions made here later do not reach it. The caller owns it.
QCoro::Task<std::unique_ptr<AbstractMediaPlayer>> FakeMediaPlayer::createIndependent() {
    m_calls.append(QStringLiteral("createIndependent"));
    auto player = std::make_unique<FakeMediaPlayer>(m_clock);
    player->m_media = m_media;
    m_independents.append(QPointer<FakeMediaPlayer>(player.get()));
    co_return std::unique_ptr<AbstractMediaPlayer>(std::move(player));
}

// A repeated call is logged and returns at once.
QCoro::Task<void> FakeMediaPlayer::dispose() {
    m_calls.append(QStringLiteral("dispose"));
    if (m_disposed) {
        co_return;
    }
    if (m_pending) {
        m_pending->reply.fail(failure(Reason::Superseded, "a newer request came first"));
        m_pending.reset();
    }
    PlayerReply<void> reply;
    // Here the reply follows the unloading, so a caller that waited finds the medium gone.
    later([this, reply]() mutable {
        unload();
        reply.succeed();
    });
    // Set before the wait, so calls made right after this one fail although the unloading is still
    // queued.
    m_disposed = true;
    co_await reply;
}

void FakeMediaPlayer::reportBuffering(bool buffering) {
    if (buffering != m_state.buffering) {
        m_state.buffering = buffering;
        Q_EMIT bufferingChanged(buffering);
    }
}

void FakeMediaPlayer::reportErrorText(const QString& text) {
    Q_EMIT errorText(text);
}

void FakeMediaPlayer::reportSubtitleText(const QString& text) {
    if (m_state.subtitleText != text) {
        m_state.subtitleText = text;
        Q_EMIT subtitleTextChanged(text);
    }
}

// Moves the position alone, without a limit at the duration and without handling the end of the
// medium.
void FakeMediaPlayer::jumpTo(milliseconds position) {
    setPosition(position);
}

// Turns an advance of the clock into playback: a plain move, a loop within the file, a step to the
// next entry, or the end of the playlist. Paused, unloaded and disposed players ignore time.
void FakeMediaPlayer::onAdvanced(milliseconds step) {
    if (!m_loaded || m_paused || m_disposed) {
        return;
    }
    // Scaled by the rate and cut to whole milliseconds: from 10 s, a step of 2 s at rate 1.5 leads
    // to 13 s.
    milliseconds position{m_state.position.count() +
                          static_cast<qint64>(static_cast<double>(step.count()) * m_state.rate)};
    const milliseconds duration = m_state.duration;
    if (position < duration) {
        setPosition(position);
        return;
    }
    // Reaching 65 s in a 60 s loop continues at 5 s. A duration of 0 must not get to the
    // remainder, which would divide by zero.
    if (m_state.loop == LoopMode::File && duration.count() > 0) {
        setPosition(milliseconds{position.count() % duration.count()});
        return;
    }
    const int next = currentIndex() + 1;
    // An index of -1 gives 0 here, so without a current entry the playlist does not start on its
    // own.
    if (next > 0 && next < m_state.playlist.entries.size()) {
        // Gapless: the next entry follows at once; the ended one reports its completion.
        setCompleted(true);
        MediaPlaylist playlist = m_state.playlist;
        playlist.index = next;
        setPlaylist(playlist);
        // Resets the completion just signalled, so listeners see it go on and off. Time beyond the
        // end is not carried over: the next entry starts at 0 even after a long step.
        loadEntry(playlist.entries.at(next).id, true, milliseconds{0});
        return;
    }
    setPosition(duration);
    // The medium stays loaded at its end, and the pause makes further advances do nothing until
    // play() or a new load.
    m_paused = true;
    setPlaying(false);
    setCompleted(true);
}

} // namespace testing_support
