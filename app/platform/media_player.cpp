#include "app/platform/media_player.h"

#include "app/platform/media_input_check.h"
#include "app/platform/media_player_error.h"
#include "app/platform/mpv_core.h"
#include "app/platform/mpv_names.h"
#include "app/platform/mpv_node_builder.h"
#include "app/platform/mpv_observed_properties.h"
#include "app/platform/mpv_values.h"
#include "app/platform/startup_trace.h"

#include <QMetaObject>
#include <QTimer>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace names = mpv_names;
using namespace mpv_observed;
using mpv_values::entryIdOf;
using mpv_values::parseTracks;
using mpv_values::secondsText;
using mpv_values::toMilliseconds;
using mpv_values::toVariant;
using mpv_values::trackChoice;

namespace {

std::exception_ptr error(MediaPlayerError::Reason reason, const std::string& message) {
    return std::make_exception_ptr(MediaPlayerError(reason, message));
}

std::exception_ptr rejected(int code) {
    return error(MediaPlayerError::Reason::Rejected, mpv_error_string(code));
}

using MadeCore = std::pair<std::shared_ptr<MpvCore>, std::string>;

// Any thread; the numeric locale is made "C" on the UI thread before.
std::shared_ptr<MpvCore> makeCore(const MediaPlayerConfig& config) {
    startup_trace::mark("core create");
    auto core = MpvCore::create(config);
    startup_trace::mark("core made");
    return core;
}

// The core, or why libmpv refused to start it; any thread, as makeCore.
MadeCore tryMakeCore(const MediaPlayerConfig& config) {
    try {
        return {makeCore(config), {}};
    } catch (const std::exception& e) {
        return {nullptr, e.what()};
    }
}

// Starting a core loads its outputs; that happens off the UI thread.
QFuture<MadeCore> startCore(const MediaPlayerConfig& config) {
    MpvCore::ensureCNumericLocale();
    return QtConcurrent::run([config] { return tryMakeCore(config); });
}

std::exception_ptr disposed() {
    return error(MediaPlayerError::Reason::Disposed, "the player was disposed of");
}

// The event failAllPending hands to every reply handler when the player goes away.
bool isDisposal(const mpv_event& event) {
    return event.event_id == MPV_EVENT_SHUTDOWN;
}

} // namespace

MediaPlayer::MediaPlayer(const MediaPlayerConfig& config, QObject* parent)
    : MediaPlayer(
          [&config] {
              MpvCore::ensureCNumericLocale();
              return makeCore(config);
          }(),
          parent) {}

MediaPlayer::MediaPlayer(MadeOnFirstUse, const MediaPlayerConfig& config, QObject* parent)
    : AbstractMediaPlayer(parent), m_config(config), m_coreDeferred(true) {}

std::unique_ptr<MediaPlayer> MediaPlayer::madeOnFirstUse(const MediaPlayerConfig& config) {
    return std::unique_ptr<MediaPlayer>(new MediaPlayer(MadeOnFirstUse{}, config, nullptr));
}

void MediaPlayer::prepareCore() {
    if (m_coreDeferred && !m_disposed && !m_preparing.isValid()) {
        m_preparing = startCore(m_config);
    }
}

bool MediaPlayer::ensureCore() {
    if (m_handle != nullptr) {
        return true;
    }
    if (!m_coreDeferred || m_disposed) {
        return false;
    }
    m_coreDeferred = false;
    MadeCore made;
    if (m_preparing.isValid()) {
        // Waits only when the player is wanted while its worker still makes the core.
        made = m_preparing.result();
        m_preparing = {};
    } else {
        MpvCore::ensureCNumericLocale();
        made = tryMakeCore(m_config);
    }
    if (!made.first) {
        // Called from any request, so a core that did not start fails the requests (with
        // libmpv's reason) instead of throwing through callers that do not expect it.
        qCWarning(lcPlayer) << "the player could not start:" << made.second.c_str();
        m_coreFailure = made.second.empty() ? std::string("libmpv could not start") : made.second;
        return false;
    }
    m_core = std::move(made.first);
    m_handle = m_core->handle();
    attach();
    return true;
}

std::exception_ptr MediaPlayer::unavailable() const {
    return m_coreFailure.empty() ? disposed()
                                 : error(MediaPlayerError::Reason::Rejected, m_coreFailure);
}

std::shared_ptr<MpvCore> MediaPlayer::core() {
    ensureCore();
    return m_core;
}

MediaPlayer::MediaPlayer(std::shared_ptr<MpvCore> core, QObject* parent)
    : AbstractMediaPlayer(parent), m_core(std::move(core)), m_handle(m_core->handle()),
      m_config(m_core->config()) {
    attach();
}

void MediaPlayer::attach() {
    for (const auto& [id, name] : observedNames) {
        mpv_observe_property(m_handle, id, name, MPV_FORMAT_NODE);
    }
    // The callback runs on a libmpv thread and may call no libmpv function: it only queues the
    // drain, once until the drain has started.
    mpv_set_wakeup_callback(
        m_handle,
        [](void* context) {
            auto* self = static_cast<MediaPlayer*>(context);
            if (!self->m_drainQueued->exchange(true)) {
                QMetaObject::invokeMethod(self, &MediaPlayer::drainEvents, Qt::QueuedConnection);
            }
        },
        this);
    scheduleDrain();
}

MediaPlayer::~MediaPlayer() {
    if (m_handle != nullptr) {
        // Returns only once no callback runs, so nothing queues into this object any more.
        mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
    }
    failAllPending();
    if (m_disposeReply) {
        m_disposeReply->fail(disposed());
    }
    // When the video item's renderer still holds the core, it destroys the core after freeing
    // its render context; otherwise this waits for the core to stop.
    m_core.reset();
}

void MediaPlayer::scheduleDrain() {
    if (!m_drainQueued->exchange(true)) {
        QMetaObject::invokeMethod(this, &MediaPlayer::drainEvents, Qt::QueuedConnection);
    }
}

void MediaPlayer::drainEvents() {
    m_drainQueued->store(false);
    QPointer<MediaPlayer> self(this);
    while (self && m_handle != nullptr) {
        const mpv_event* event = mpv_wait_event(m_handle, 0);
        if (event == nullptr || event->event_id == MPV_EVENT_NONE) {
            break;
        }
        // A listener may destroy the player; the loop then ends at once.
        handleEvent(*event);
    }
}

void MediaPlayer::handleEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto& property = *static_cast<const mpv_event_property*>(event.data);
        handlePropertyChange(event.reply_userdata, property);
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        const auto it = m_replies.find(event.reply_userdata);
        if (it != m_replies.end()) {
            ReplyHandler handler = std::move(it->second);
            m_replies.erase(it);
            handler(event);
        }
        break;
    }
    case MPV_EVENT_START_FILE: {
        const auto& start = *static_cast<const mpv_event_start_file*>(event.data);
        m_startedEntry = start.playlist_entry_id;
        m_state.entry = start.playlist_entry_id;
        m_loadingSpan = true;
        m_stopRequested = false;
        m_stoppedFile = false;
        QPointer<MediaPlayer> self(this);
        setCompleted(false);
        if (self) {
            setBuffering();
        }
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        handleFileLoaded();
        break;
    case MPV_EVENT_END_FILE:
        handleEndFile(*static_cast<const mpv_event_end_file*>(event.data));
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        m_loadingSpan = false;
        setBuffering();
        break;
    case MPV_EVENT_LOG_MESSAGE: {
        const auto& message = *static_cast<const mpv_event_log_message*>(event.data);
        if (message.log_level <= MPV_LOG_LEVEL_ERROR) {
            Q_EMIT errorText(QString::fromUtf8(message.text).trimmed());
        }
        break;
    }
    case MPV_EVENT_SHUTDOWN: {
        mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
        m_handle = nullptr;
        failAllPending();
        // Destroying the core joins its thread; with the core already shut down that is short,
        // but it still happens off the UI thread.
        std::optional<PlayerReply<void>> reply = std::exchange(m_disposeReply, std::nullopt);
        QFuture<void> done =
            QtConcurrent::run([core = std::move(m_core)]() mutable { core.reset(); });
        if (reply) {
            done.then(QCoreApplication::instance(),
                      [reply = *reply]() mutable { reply.succeed(); });
        }
        break;
    }
    default:
        break;
    }
}

void MediaPlayer::handlePropertyChange(quint64 id, const mpv_event_property& property) {
    const QVariant value = property.format == MPV_FORMAT_NODE
                               ? toVariant(*static_cast<const mpv_node*>(property.data))
                               : QVariant();
    switch (static_cast<Observed>(id)) {
    case ObservedPause:
        m_paused = value.toBool();
        setPlaying();
        break;
    case ObservedIdleActive:
        m_idle = value.toBool();
        setPlaying();
        break;
    case ObservedEofReached:
        m_eofReached = value.toBool();
        {
            // At the end of the last item libmpv pauses a moment later; the player is not
            // playing from the end on.
            QPointer<MediaPlayer> self(this);
            setPlaying();
            if (self) {
                setCompleted(m_eofReached);
            }
        }
        break;
    case ObservedTimePos: {
        publish(m_state.position, toMilliseconds(value), &AbstractMediaPlayer::positionChanged);
        break;
    }
    case ObservedDuration: {
        publish(m_state.duration, toMilliseconds(value), &AbstractMediaPlayer::durationChanged);
        break;
    }
    case ObservedCacheTime: {
        publish(m_state.buffer, toMilliseconds(value), &AbstractMediaPlayer::bufferChanged);
        break;
    }
    case ObservedPausedForCache:
        m_pausedForCache = value.toBool();
        setBuffering();
        break;
    case ObservedSpeed:
        if (value.isValid()) {
            publish(m_state.rate, value.toDouble(), &AbstractMediaPlayer::rateChanged);
        }
        break;
    case ObservedVolume:
        if (value.isValid()) {
            publish(m_state.volume, value.toDouble(), &AbstractMediaPlayer::volumeChanged);
        }
        break;
    case ObservedLoopFile: {
        const LoopMode mode =
            (!value.isValid() || value.toString() == QLatin1String(names::value::no) ||
             (value.typeId() == QMetaType::Bool && !value.toBool()))
                ? LoopMode::None
                : LoopMode::File;
        publish(m_state.loop, mode, &AbstractMediaPlayer::loopChanged);
        break;
    }
    case ObservedTrackList: {
        publish(m_state.tracks, parseTracks(value), &AbstractMediaPlayer::tracksChanged);
        break;
    }
    case ObservedAid:
    case ObservedVid:
    case ObservedSid: {
        SelectedTracks track = m_state.track;
        QString& slot = id == ObservedAid   ? track.audio
                        : id == ObservedVid ? track.video
                                            : track.subtitle;
        slot = trackChoice(value);
        publish(m_state.track, std::move(track), &AbstractMediaPlayer::selectedTracksChanged);
        break;
    }
    case ObservedWidth:
    case ObservedHeight: {
        const int size = value.isValid() ? static_cast<int>(value.toLongLong()) : 0;
        if (id == ObservedWidth) {
            publish(m_state.width, size, &AbstractMediaPlayer::widthChanged);
        } else {
            publish(m_state.height, size, &AbstractMediaPlayer::heightChanged);
        }
        break;
    }
    case ObservedPlaylist:
    case ObservedPlaylistPos: {
        MediaPlaylist playlist = m_state.playlist;
        if (id == ObservedPlaylistPos) {
            playlist.index = value.isValid() ? static_cast<int>(value.toLongLong()) : -1;
        } else {
            playlist.entries.clear();
            for (const QVariant& item : value.toList()) {
                const QVariantMap map = item.toMap();
                playlist.entries.append(PlaylistEntry{
                    .id = map.value(QLatin1String(names::key::id)).toLongLong(),
                    .location = map.value(QLatin1String(names::key::filename)).toString(),
                    .title = map.value(QLatin1String(names::key::title)).toString(),
                });
            }
        }
        publish(m_state.playlist, std::move(playlist), &AbstractMediaPlayer::playlistChanged);
        break;
    }
    case ObservedSubText:
        // Unavailable (no subtitle selected, or a bitmap one) reads as no text.
        publish(m_state.subtitleText, value.toString(), &AbstractMediaPlayer::subtitleTextChanged);
        break;
    case ObservedLast:
        break;
    }
}

void MediaPlayer::handleFileLoaded() {
    startup_trace::mark("file loaded");
    m_loadedEntry = m_startedEntry;
    if (!m_open || !m_open->entry || m_open->entry != m_loadedEntry) {
        return;
    }
    // The loaded item's duration and tracks reach the state through property changes that may
    // follow this event; read them back so the open completes with them in place.
    const quint64 openId = m_open->replyId;
    auto remaining = std::make_shared<int>(2);
    for (const Observed id : {ObservedDuration, ObservedTrackList}) {
        const char* name =
            id == ObservedDuration ? names::property::duration : names::property::trackList;
        const quint64 replyId = registerReply([this, openId, id, remaining](const mpv_event& e) {
            if (isDisposal(e)) {
                return; // failAllPending fails the open itself
            }
            if (e.error >= 0 && e.data != nullptr) {
                handlePropertyChange(id, *static_cast<const mpv_event_property*>(e.data));
            }
            if (--*remaining == 0 && m_open && m_open->replyId == openId) {
                PlayerReply<void> reply = std::move(m_open->reply);
                m_open.reset();
                reply.succeed();
            }
        });
        mpv_get_property_async(m_handle, replyId, name, MPV_FORMAT_NODE);
    }
}

void MediaPlayer::handleEndFile(const mpv_event_end_file& end) {
    m_loadingSpan = false;
    if (m_stopRequested && end.reason == MPV_END_FILE_REASON_STOP) {
        // Decoding, sound and the file are closed by now: the player has stopped, though the
        // core only goes idle once its video output is down (a frame in flight can hold that
        // for tens of milliseconds).
        m_stopRequested = false;
        m_stoppedFile = true;
        QPointer<MediaPlayer> self(this);
        setPlaying();
        if (!self) {
            return;
        }
    }
    if (m_preload && m_preload->entry == end.playlist_entry_id) {
        // A playlist file goes on as its first entry; otherwise the open loads it again and
        // reports what ended it.
        if (end.reason == MPV_END_FILE_REASON_REDIRECT && end.playlist_insert_num_entries > 0) {
            m_preload->entry = end.playlist_insert_id;
        } else {
            m_preload.reset();
        }
    }
    if (m_open && m_open->entry == end.playlist_entry_id) {
        using Reason = MediaPlayerError::Reason;
        std::exception_ptr failure;
        switch (end.reason) {
        case MPV_END_FILE_REASON_ERROR:
            failure = error(Reason::LoadFailed, mpv_error_string(end.error));
            break;
        case MPV_END_FILE_REASON_REDIRECT:
            if (end.playlist_insert_num_entries > 0) {
                // A playlist file: the first entry it brought is the item now.
                m_open->entry = end.playlist_insert_id;
            } else {
                failure = error(Reason::LoadFailed, "the playlist has no entries");
            }
            break;
        case MPV_END_FILE_REASON_EOF:
            failure = error(Reason::LoadFailed, "the item ended before it opened");
            break;
        default:
            failure = error(Reason::Superseded, "the item was replaced before it opened");
            break;
        }
        if (failure) {
            PlayerReply<void> reply = std::move(m_open->reply);
            m_open.reset();
            reply.fail(failure);
        }
    }
    QPointer<MediaPlayer> self(this);
    if (end.reason == MPV_END_FILE_REASON_EOF) {
        setCompleted(true);
    }
    if (self) {
        setBuffering();
    }
}

quint64 MediaPlayer::registerReply(ReplyHandler handler) {
    const quint64 id = m_nextReplyId++;
    m_replies.emplace(id, std::move(handler));
    return id;
}

void MediaPlayer::failAllPending() {
    // Each handler is given a disposal event so it fails its own reply.
    auto replies = std::exchange(m_replies, {});
    mpv_event gone{};
    gone.event_id = MPV_EVENT_SHUTDOWN;
    gone.error = MPV_ERROR_UNINITIALIZED;
    for (auto& [id, handler] : replies) {
        gone.reply_userdata = id;
        handler(gone);
    }
    if (m_open) {
        PlayerReply<void> reply = std::move(m_open->reply);
        m_open.reset();
        reply.fail(disposed());
    }
}

PlayerReply<QVariant> MediaPlayer::sendCommand(const QStringList& args) {
    MpvNodeBuilder builder;
    mpv_node node = builder.strings(args);
    return sendCommandNode(node);
}

bool MediaPlayer::refuseIfDisposed(PlayerReply<QVariant>& reply) {
    if (!ensureCore()) {
        reply.fail(unavailable());
        return true;
    }
    return false;
}

PlayerReply<QVariant> MediaPlayer::sendCommandNode(mpv_node& node) {
    PlayerReply<QVariant> reply;
    if (refuseIfDisposed(reply)) {
        return reply;
    }
    const quint64 id = registerReply([reply](const mpv_event& event) mutable {
        if (isDisposal(event)) {
            reply.fail(disposed());
        } else if (event.error < 0) {
            reply.fail(rejected(event.error));
        } else {
            const auto* command = static_cast<const mpv_event_command*>(event.data);
            reply.succeed(command != nullptr ? toVariant(command->result) : QVariant());
        }
    });
    const int result = mpv_command_node_async(m_handle, id, &node);
    if (result < 0) {
        m_replies.erase(id);
        reply.fail(rejected(result));
    }
    return reply;
}

PlayerReply<void> MediaPlayer::sendSet(const char* name, mpv_format format, void* data) {
    PlayerReply<void> reply;
    if (!ensureCore()) {
        reply.fail(unavailable());
        return reply;
    }
    const quint64 id = registerReply([reply](const mpv_event& event) mutable {
        if (isDisposal(event)) {
            reply.fail(disposed());
        } else if (event.error < 0) {
            reply.fail(rejected(event.error));
        } else {
            reply.succeed();
        }
    });
    const int result = mpv_set_property_async(m_handle, id, name, format, data);
    if (result < 0) {
        m_replies.erase(id);
        reply.fail(rejected(result));
    }
    return reply;
}

PlayerReply<void> MediaPlayer::sendSetText(const QString& name, const QString& value) {
    QByteArray text = value.toUtf8();
    char* data = text.data();
    return sendSet(name.toUtf8().constData(), MPV_FORMAT_STRING, &data);
}

void MediaPlayer::supersedeOpen() {
    ++m_openTicket;
    m_preload.reset();
    if (m_open) {
        PlayerReply<void> reply = std::move(m_open->reply);
        m_open.reset();
        reply.fail(error(MediaPlayerError::Reason::Superseded,
                         "a newer request replaced the item before it opened"));
    }
}

void MediaPlayer::setPlaying() {
    publish(m_state.playing, !m_paused && !m_idle && !m_eofReached && !m_stoppedFile,
            &AbstractMediaPlayer::playingChanged);
}

void MediaPlayer::setBuffering() {
    publish(m_state.buffering, m_pausedForCache || m_loadingSpan,
            &AbstractMediaPlayer::bufferingChanged);
}

void MediaPlayer::setCompleted(bool completed) {
    publish(m_state.completed, completed, &AbstractMediaPlayer::completedChanged);
}

QCoro::Task<void> MediaPlayer::open(const QString& location, OpenOptions options) {
    using Reason = MediaPlayerError::Reason;
    if (!ensureCore()) {
        std::rethrow_exception(unavailable());
    }
    const std::optional<QString> target = MediaInputCheck::playerLocation(location);
    if (!target) {
        throw MediaPlayerError(Reason::Refused, "the address is not one a player opens");
    }
    const std::optional<QStringList> headerLines = MediaInputCheck::headerLines(options.headers);
    if (!headerLines) {
        throw MediaPlayerError(Reason::Refused, "a request header holds a line break or NUL");
    }
    // Per-file, a start at 0 is no start.
    const std::optional<std::chrono::milliseconds> start =
        options.start && options.start->count() > 0 ? options.start : std::nullopt;
    std::optional<Preload> preloaded = std::exchange(m_preload, std::nullopt);
    supersedeOpen();
    // The item is loading already (paused, without headers): this open waits for that load as
    // for its own, keeps it paused while the video output is awaited (so sound and picture
    // start together), and then only says whether it plays.
    const bool takeOver = preloaded && preloaded->target == *target && preloaded->start == start &&
                          headerLines->isEmpty();
    PlayerReply<void> takenOver;
    if (takeOver) {
        m_open =
            OpenWait{.replyId = preloaded->replyId, .entry = preloaded->entry, .reply = takenOver};
        if (preloaded->entry && m_loadedEntry == preloaded->entry) {
            handleFileLoaded();
        }
    }
    startOutputAhead();
    if (awaitsVideoOutput()) {
        const quint64 ticket = m_openTicket;
        const QPointer<MediaPlayer> self(this);
        PlayerReply<void> ready;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [ready]() mutable { ready.succeed(); });
        const QMetaObject::Connection wake =
            connect(this, &MediaPlayer::videoOutputsChanged, this, [this, ready]() mutable {
                if (!awaitsVideoOutput()) {
                    ready.succeed();
                }
            });
        limit.start(kOutputWait);
        co_await ready;
        if (!self || m_disposed || m_handle == nullptr) {
            throw MediaPlayerError(Reason::Disposed, "the player was disposed of");
        }
        disconnect(wake);
        if (m_openTicket != ticket) {
            throw MediaPlayerError(Reason::Superseded,
                                   "a newer request replaced the item before it opened");
        }
    }
    if (takeOver) {
        int pause = options.play ? 0 : 1;
        sendSet(names::property::pause, MPV_FORMAT_FLAG, &pause);
        co_await takenOver;
        co_return;
    }

    PlayerReply<void> reply;
    MpvNodeBuilder builder;
    // Pause is set for the core, not per file: a per-file pause would be restored at the end of
    // the item and undo the user's later play or pause.
    int pause = options.play ? 0 : 1;
    sendSet(names::property::pause, MPV_FORMAT_FLAG, &pause);
    // Headers go in as a string array, one header per element, so no value is ever split at a
    // comma or read as option text; an item without headers clears the previous item's.
    mpv_node headers = builder.strings(*headerLines);
    const quint64 headerId = registerReply([this, reply](const mpv_event& event) mutable {
        if (isDisposal(event) || event.error >= 0 || reply.isDone()) {
            return;
        }
        // Never let the item load with another item's headers.
        if (m_open) {
            m_open.reset();
        }
        m_requestHeaders = true; // what the core holds now is unknown
        sendCommand({QString::fromLatin1(names::command::stop)});
        reply.fail(rejected(event.error));
    });
    mpv_set_property_async(m_handle, headerId, names::property::httpHeaderFields, MPV_FORMAT_NODE,
                           &headers);
    m_requestHeaders = !headerLines->isEmpty();

    int sent = 0;
    const quint64 openId = sendLoadfile(*target, start, sent);
    if (sent < 0) {
        reply.fail(rejected(sent));
    } else {
        m_open = OpenWait{.replyId = openId, .entry = std::nullopt, .reply = reply};
    }
    co_await reply;
}

quint64 MediaPlayer::sendLoadfile(const QString& target,
                                  std::optional<std::chrono::milliseconds> start, int& sent) {
    MpvNodeBuilder builder;
    // Per-file options reset the track choices of the previous item.
    std::vector<std::pair<QString, mpv_node>> perFile;
    if (start) {
        perFile.emplace_back(QString::fromLatin1(names::value::start),
                             builder.string(secondsText(*start)));
    }
    perFile.emplace_back(QString::fromLatin1(names::property::aid),
                         builder.string(QString::fromLatin1(names::value::autoValue)));
    perFile.emplace_back(QString::fromLatin1(names::property::vid),
                         builder.string(QString::fromLatin1(names::value::autoValue)));
    perFile.emplace_back(QString::fromLatin1(names::property::sid),
                         builder.string(QString::fromLatin1(names::value::no)));
    mpv_node loadfile = builder.array({
        builder.string(QString::fromLatin1(names::command::loadfile)),
        builder.string(target),
        builder.string(QString::fromLatin1(names::command::replace)),
        builder.map(perFile),
    });
    const quint64 replyId = m_nextReplyId; // registerReply below takes exactly this id
    const quint64 registered = registerReply(
        [this, replyId](const mpv_event& event) { loadfileAnswered(replyId, event); });
    Q_ASSERT(registered == replyId);
    startup_trace::mark("loadfile");
    sent = mpv_command_node_async(m_handle, replyId, &loadfile);
    if (sent < 0) {
        m_replies.erase(replyId);
    }
    return replyId;
}

void MediaPlayer::loadfileAnswered(quint64 replyId, const mpv_event& event) {
    std::optional<qint64> entry = event.error >= 0 ? entryIdOf(event) : std::nullopt;
    if (m_preload && m_preload->replyId == replyId) {
        // Refused: the open that comes loads the item itself and reports what fails.
        if (entry) {
            m_preload->entry = entry;
        } else {
            m_preload.reset();
        }
        return;
    }
    if (!m_open || m_open->replyId != replyId) {
        return; // superseded or failed already
    }
    if (!entry) {
        PlayerReply<void> failed = std::move(m_open->reply);
        m_open.reset();
        failed.fail(isDisposal(event)
                        ? disposed()
                        : rejected(event.error < 0 ? event.error : MPV_ERROR_GENERIC));
        return;
    }
    m_open->entry = entry;
    if (m_loadedEntry == entry) {
        handleFileLoaded();
    }
}

void MediaPlayer::preload(const QString& location, std::optional<std::chrono::milliseconds> start) {
    const std::optional<QString> target = MediaInputCheck::playerLocation(location);
    if (!target || !ensureCore()) {
        return; // the open reports it
    }
    supersedeOpen();
    int pause = 1;
    sendSet(names::property::pause, MPV_FORMAT_FLAG, &pause);
    MpvNodeBuilder builder;
    mpv_node headers = builder.strings(QStringList());
    sendSet(names::property::httpHeaderFields, MPV_FORMAT_NODE, &headers);
    const std::optional<std::chrono::milliseconds> from =
        start && start->count() > 0 ? start : std::nullopt;
    int sent = 0;
    const quint64 replyId = sendLoadfile(*target, from, sent);
    if (sent >= 0) {
        m_preload = Preload{.target = *target, .start = from, .replyId = replyId, .entry = {}};
    }
}

QCoro::Task<qint64> MediaPlayer::append(const QString& location) {
    const std::optional<QString> target = MediaInputCheck::playerLocation(location);
    if (!target) {
        throw MediaPlayerError(MediaPlayerError::Reason::Refused,
                               "the address is not one a player opens");
    }
    PlayerReply<QVariant> reply =
        sendCommand({QString::fromLatin1(names::command::loadfile), *target,
                     QString::fromLatin1(names::command::append)});
    const QVariant result = co_await reply;
    co_return result.toMap().value(QLatin1String(names::value::playlistEntryId)).toLongLong();
}

QCoro::Task<void> MediaPlayer::removeAt(int index) {
    PlayerReply<QVariant> reply =
        sendCommand({QString::fromLatin1(names::command::playlistRemove), QString::number(index)});
    co_await reply;
}

QCoro::Task<void> MediaPlayer::play() {
    if (m_state.completed) {
        // At the end of an item (kept open) play means from the beginning.
        sendCommand({QString::fromLatin1(names::command::seek), QStringLiteral("0"),
                     QString::fromLatin1(names::command::absolute)});
    }
    int pause = 0;
    PlayerReply<void> reply = sendSet(names::property::pause, MPV_FORMAT_FLAG, &pause);
    co_await reply;
}

QCoro::Task<void> MediaPlayer::pause() {
    int pause = 1;
    PlayerReply<void> reply = sendSet(names::property::pause, MPV_FORMAT_FLAG, &pause);
    co_await reply;
}

QCoro::Task<void> MediaPlayer::playOrPause() {
    if (m_state.playing) {
        co_await pause();
    } else {
        co_await play();
    }
}

QCoro::Task<void> MediaPlayer::seek(std::chrono::milliseconds position) {
    PlayerReply<QVariant> reply =
        sendCommand({QString::fromLatin1(names::command::seek),
                     secondsText(std::max(position, std::chrono::milliseconds{0})),
                     QString::fromLatin1(names::command::absolute)});
    co_await reply;
}

QCoro::Task<void> MediaPlayer::setRate(double rate) {
    PlayerReply<void> reply = sendSet(names::property::speed, MPV_FORMAT_DOUBLE, &rate);
    co_await reply;
}

QCoro::Task<void> MediaPlayer::setVolume(double percent) {
    double volume = std::clamp(percent, 0.0, 200.0);
    PlayerReply<void> reply = sendSet(names::property::volume, MPV_FORMAT_DOUBLE, &volume);
    co_await reply;
}

QCoro::Task<void> MediaPlayer::setLoop(LoopMode mode) {
    PlayerReply<void> reply = sendSetText(
        QString::fromLatin1(names::property::loopFile),
        QString::fromLatin1(mode == LoopMode::File ? names::value::inf : names::value::no));
    co_await reply;
}

QCoro::Task<void> MediaPlayer::selectAudioTrack(const QString& id) {
    PlayerReply<void> reply = sendSetText(QString::fromLatin1(names::property::aid), id);
    co_await reply;
}

QCoro::Task<void> MediaPlayer::selectSubtitleTrack(const QString& id) {
    PlayerReply<void> reply = sendSetText(QString::fromLatin1(names::property::sid), id);
    co_await reply;
}

QCoro::Task<void> MediaPlayer::addSubtitle(const QString& location, SubtitleSelect select) {
    const std::optional<QString> target = MediaInputCheck::playerLocation(location);
    if (!target) {
        throw MediaPlayerError(MediaPlayerError::Reason::Refused,
                               "the address is not one a player opens");
    }
    const char* flag = select == SubtitleSelect::Select ? names::command::select
                       : select == SubtitleSelect::Auto ? names::command::autoFlag
                                                        : names::command::cached;
    PlayerReply<QVariant> reply = sendCommand(
        {QString::fromLatin1(names::command::subAdd), *target, QString::fromLatin1(flag)});
    co_await reply;
}

QCoro::Task<void> MediaPlayer::stop() {
    supersedeOpen();
    m_stopRequested = !m_idle;
    PlayerReply<QVariant> reply = sendCommand({QString::fromLatin1(names::command::stop)});
    co_await reply;
}

QCoro::Task<void> MediaPlayer::setPropertyText(const QString& name, const QString& value) {
    // Read before the first suspension: the caller's name and value need not outlive it.
    const bool headers = name == QLatin1String(names::property::httpHeaderFields);
    const bool clears = value.isEmpty();
    // Only this player sets the request headers: clearing headers the core does not hold
    // changes nothing, and is answered at once instead of after a turn of libmpv's events (a
    // player page's load clears them before its open, while the page is still being made).
    if (headers && clears && !m_requestHeaders && !m_disposed && m_handle != nullptr) {
        co_return;
    }
    PlayerReply<void> reply = sendSetText(name, value);
    if (headers) {
        m_requestHeaders = true; // unknown until libmpv answers
    }
    const QPointer<MediaPlayer> self(this);
    co_await reply;
    if (headers && self) {
        m_requestHeaders = !clears;
    }
}

QCoro::Task<QString> MediaPlayer::propertyText(const QString& name) {
    PlayerReply<QString> reply;
    if (!ensureCore()) {
        reply.fail(unavailable());
    } else {
        const quint64 id = registerReply([reply](const mpv_event& event) mutable {
            if (isDisposal(event)) {
                reply.fail(disposed());
            } else if (event.error < 0) {
                reply.fail(rejected(event.error));
            } else {
                const auto* property = static_cast<const mpv_event_property*>(event.data);
                reply.succeed(property->format == MPV_FORMAT_STRING
                                  ? QString::fromUtf8(*static_cast<char**>(property->data))
                                  : QString());
            }
        });
        const int sent =
            mpv_get_property_async(m_handle, id, name.toUtf8().constData(), MPV_FORMAT_STRING);
        if (sent < 0) {
            m_replies.erase(id);
            reply.fail(rejected(sent));
        }
    }
    co_return co_await reply;
}

QCoro::Task<QVariant> MediaPlayer::command(const QStringList& args) {
    PlayerReply<QVariant> reply = sendCommand(args);
    co_return co_await reply;
}

void MediaPlayer::videoOutputAttached() {
    startup_trace::mark("video output attached");
    ++m_outputsAttached;
    Q_EMIT videoOutputsChanged();
    const bool switchedEarly = m_core && m_core->takeOutputSwitchedEarly();
    if (m_outputsAttached == 1 && !switchedEarly && !m_disposed && m_handle != nullptr &&
        m_config.vo == QLatin1String(names::value::libmpv)) {
        sendSetText(QString::fromLatin1(names::option::vo),
                    QString::fromLatin1(names::value::libmpv));
    }
}

void MediaPlayer::videoOutputExpected(bool expected) {
    m_outputsExpected = std::max(0, m_outputsExpected + (expected ? 1 : -1));
    // The item that made the render context went before it attached: back to the null output.
    if (!expected && m_outputsAttached == 0 && m_core && m_core->takeOutputSwitchedEarly() &&
        !m_disposed && m_handle != nullptr) {
        sendSetText(QString::fromLatin1(names::option::vo),
                    QString::fromLatin1(names::value::null));
    }
    Q_EMIT videoOutputsChanged();
}

bool MediaPlayer::outputExpectedNotAttached() const {
    return m_config.vo == QLatin1String(names::value::libmpv) && m_outputsExpected > 0 &&
           m_outputsAttached == 0;
}

bool MediaPlayer::awaitsVideoOutput() const {
    return outputExpectedNotAttached() && !(m_core && m_core->hasRenderContext());
}

void MediaPlayer::startOutputAhead() {
    // An item that will show the core is on its way into a window, and a window already holds
    // the core's render context (a player page taking over from the last one): the video output
    // starts now, so the file loads while the page is made instead of after it joins its window.
    // libmpv holds the first picture until the item draws it.
    if (outputExpectedNotAttached() && m_core && m_core->hasRenderContext() &&
        !m_core->outputSwitchedEarly() && !m_disposed && m_handle != nullptr) {
        m_core->markOutputSwitchedEarly();
        sendSetText(QString::fromLatin1(names::option::vo),
                    QString::fromLatin1(names::value::libmpv));
    }
}

void MediaPlayer::videoOutputDetached() {
    m_outputsAttached = std::max(0, m_outputsAttached - 1);
    Q_EMIT videoOutputsChanged();
    if (m_outputsAttached == 0 && !m_disposed && m_handle != nullptr &&
        m_config.vo == QLatin1String(names::value::libmpv)) {
        sendSetText(QString::fromLatin1(names::option::vo),
                    QString::fromLatin1(names::value::null));
    }
}

QCoro::Task<std::unique_ptr<AbstractMediaPlayer>> MediaPlayer::createIndependent() {
    QFuture<MadeCore> starting = startCore(m_config);
    MadeCore made = co_await starting;
    if (!made.first) {
        throw MediaPlayerError(MediaPlayerError::Reason::Rejected, made.second);
    }
    co_return std::unique_ptr<AbstractMediaPlayer>(new MediaPlayer(std::move(made.first), nullptr));
}

QCoro::Task<void> MediaPlayer::dispose() {
    if (m_disposed) {
        co_return;
    }
    m_disposed = true;
    supersedeOpen();
    PlayerReply<void> reply;
    if (m_handle == nullptr) {
        reply.succeed();
    } else {
        m_disposeReply = reply;
        const char* quit[] = {names::command::quit, nullptr};
        mpv_command_async(m_handle, 0, quit);
    }
    co_await reply;
}
