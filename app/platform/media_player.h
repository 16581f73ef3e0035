#pragma once

// The media player over libmpv's client API (see AbstractMediaPlayer for the contract). Owns its
// share of one MpvCore; lives on the UI thread. libmpv's wakeup callback only queues a call into
// this object, which then drains mpv_wait_event(..., 0) on the event loop; every request is an
// asynchronous libmpv call whose reply completes the request's task. Nothing here blocks the UI
// thread except destroying a player that was not disposed of (it then waits for its core) and
// the first request to a player made on first use (it makes the core, or waits for the worker
// making it).
//
// Teardown order: the video item's renderer frees its render context on the render thread and
// lets go of the core; dispose() (or the destructor) lets go of it here; the last one destroys
// the core. QGuiApplication goes last.

#include "app/platform/abstract_media_player.h"
#include "app/platform/media_player_config.h"
#include "app/platform/player_reply.h"

#include <mpv/client.h>

#include <QFuture>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

class MpvCore;

class MediaPlayer : public AbstractMediaPlayer, public MpvBackend {
    Q_OBJECT

public:
    // Creates and starts a core at once (on this thread). Throws std::runtime_error when libmpv
    // refuses to start.
    explicit MediaPlayer(const MediaPlayerConfig& config = {}, QObject* parent = nullptr);
    // A player whose core is made when something first asks the player for anything (on this
    // thread, waiting for prepareCore's worker when that runs), so a start that plays nothing
    // never waits for libmpv. When libmpv refuses to start, every request fails with a
    // MediaPlayerError (Rejected) giving libmpv's reason.
    static std::unique_ptr<MediaPlayer> madeOnFirstUse(const MediaPlayerConfig& config = {});
    ~MediaPlayer() override;

    // Starts making the core on a worker when it is made on first use and not made yet.
    void prepareCore();

    const MediaPlayerState& state() const override { return m_state; }

    QCoro::Task<void> open(const QString& location, OpenOptions options = {}) override;
    void preload(const QString& location, std::optional<std::chrono::milliseconds> start) override;
    QCoro::Task<qint64> append(const QString& location) override;
    QCoro::Task<void> removeAt(int index) override;
    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> playOrPause() override;
    QCoro::Task<void> seek(std::chrono::milliseconds position) override;
    QCoro::Task<void> setRate(double rate) override;
    QCoro::Task<void> setVolume(double percent) override;
    QCoro::Task<void> setLoop(LoopMode mode) override;
    QCoro::Task<void> selectAudioTrack(const QString& id) override;
    QCoro::Task<void> selectSubtitleTrack(const QString& id) override;
    QCoro::Task<void> addSubtitle(const QString& location,
                                  SubtitleSelect select = SubtitleSelect::Select) override;
    QCoro::Task<void> stop() override;
    MpvBackend* mpv() override { return this; }
    QCoro::Task<std::unique_ptr<AbstractMediaPlayer>> createIndependent() override;
    QCoro::Task<void> dispose() override;

    QCoro::Task<void> setPropertyText(const QString& name, const QString& value) override;
    QCoro::Task<QString> propertyText(const QString& name) override;
    QCoro::Task<QVariant> command(const QStringList& args) override;

    // The core, for the video item's renderer (made now when it is made on first use); null
    // once disposed of.
    std::shared_ptr<MpvCore> core();
    const MediaPlayerConfig& config() const { return m_config; }

    // Called by a video item once its window has the core's render context, and when the item
    // stops showing the core: the core draws through libmpv's render API while at least one
    // item shows it (see MpvCore), and on the null output otherwise.
    void videoOutputAttached();
    void videoOutputDetached();
    // Called by a video item given this player before its render context exists (on), and once
    // that context is up, has failed or will not come (off). While one is expected and none is
    // attached, open() waits for it, at most kOutputWait: an item that started on the null
    // output would restart its whole video chain when the output switches, which costs more
    // than the item's first frame takes to come.
    void videoOutputExpected(bool expected);
    static constexpr std::chrono::milliseconds kOutputWait{1000};

Q_SIGNALS:
    // The attached or expected video outputs changed (wakes an open waiting for an output).
    void videoOutputsChanged();

private:
    // Keeps a reported value and announces it, only when it changed.
    template <class T, class Arg>
    void publish(T& field, T value, void (AbstractMediaPlayer::*changed)(Arg)) {
        if (value == field) {
            return;
        }
        field = std::move(value);
        Q_EMIT(this->*changed)(field);
    }
    MediaPlayer(std::shared_ptr<MpvCore> core, QObject* parent);
    // An item expects to show the core and none draws it yet.
    bool outputExpectedNotAttached() const;
    bool awaitsVideoOutput() const;
    void startOutputAhead();
    void attach();
    void scheduleDrain();
    void drainEvents();
    void handleEvent(const mpv_event& event);
    void handlePropertyChange(quint64 id, const mpv_event_property& property);
    void handleEndFile(const mpv_event_end_file& end);
    void handleFileLoaded();

    using ReplyHandler = std::function<void(const mpv_event&)>;
    quint64 registerReply(ReplyHandler handler);
    PlayerReply<QVariant> sendCommand(const QStringList& args);
    PlayerReply<QVariant> sendCommandNode(mpv_node& node);
    PlayerReply<void> sendSet(const char* name, mpv_format format, void* data);
    PlayerReply<void> sendSetText(const QString& name, const QString& value);
    bool refuseIfDisposed(PlayerReply<QVariant>& reply);

    void supersedeOpen();
    // Sends the loadfile of an item (replacing the current one) with the per-file options of an
    // open; gives the reply id its answer comes under, and in `sent` libmpv's error when it
    // refused the request (then no answer comes).
    quint64 sendLoadfile(const QString& target, std::optional<std::chrono::milliseconds> start,
                         int& sent);
    void loadfileAnswered(quint64 replyId, const mpv_event& event);
    void failAllPending();
    void setPlaying();
    void setBuffering();
    void setCompleted(bool completed);

    struct OpenWait {
        quint64 replyId = 0;
        std::optional<qint64> entry;
        PlayerReply<void> reply;
    };

    struct MadeOnFirstUse {};
    MediaPlayer(MadeOnFirstUse, const MediaPlayerConfig& config, QObject* parent);
    // Makes the core of a player made on first use; false once disposed of or when the core did
    // not start.
    bool ensureCore();
    // The failure of a request the player cannot serve: disposed of, or its core did not start.
    std::exception_ptr unavailable() const;

    std::shared_ptr<MpvCore> m_core;
    mpv_handle* m_handle = nullptr;
    MediaPlayerConfig m_config;
    bool m_coreDeferred = false; // made on first use, and not made yet
    std::string m_coreFailure;   // why the core made on first use did not start
    QFuture<std::pair<std::shared_ptr<MpvCore>, std::string>> m_preparing;
    MediaPlayerState m_state;
    std::shared_ptr<std::atomic<bool>> m_drainQueued = std::make_shared<std::atomic<bool>>(false);
    std::unordered_map<quint64, ReplyHandler> m_replies;
    quint64 m_nextReplyId = 1000; // below: observed property ids
    std::optional<OpenWait> m_open;
    // A load started by preload() that no open has taken over yet.
    struct Preload {
        QString target;
        std::optional<std::chrono::milliseconds> start;
        quint64 replyId = 0;
        std::optional<qint64> entry;
    };
    std::optional<Preload> m_preload;
    std::optional<qint64> m_startedEntry;
    std::optional<qint64> m_loadedEntry;
    bool m_paused = false;
    bool m_idle = true;
    bool m_eofReached = false;
    // A stop was asked for and its file has not ended yet; the file ended by it (libmpv then
    // still tears its video output down before it says it is idle).
    bool m_stopRequested = false;
    bool m_stoppedFile = false;
    bool m_pausedForCache = false;
    bool m_loadingSpan = false;
    bool m_disposed = false;
    std::optional<PlayerReply<void>> m_disposeReply;
    // Whether the core may hold request headers (libmpv starts with none; only this player sets
    // them).
    bool m_requestHeaders = false;
    int m_outputsExpected = 0;
    int m_outputsAttached = 0; // video items drawing the core (one but for a page's change)
    quint64 m_openTicket = 0;  // raised by every open and supersedeOpen: a waiting open is stale
};
