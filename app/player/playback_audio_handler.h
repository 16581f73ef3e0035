#pragma once

// The one owner of the application's shared media player. Video and music take turns on the
// player; the handler publishes what plays and how (status and now-playing item, each a latest
// value with a change signal) and holds the stop slot of whoever uses the player. On the desktop
// no background media session watches the published values; they stay inside the application.
// UI thread. The handler, its player and its video output live until the application ends: the
// start-up code destroys the handler after the window (so the video item has freed its render
// context) and before the application object.

#include "app/platform/abstract_media_player.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AudioSession;

enum class MediaAction { skipToPrevious, play, pause, skipToNext, stop, seek };

// One control of the system's media controls.
struct MediaControl {
    QString label;
    MediaAction action = MediaAction::play;
    bool operator==(const MediaControl&) const = default;
};

enum class ProcessingState { idle, buffering, ready };

struct PlaybackStatus {
    bool playing = false;
    QList<MediaControl> controls;
    QList<MediaAction> systemActions;
    QList<int> compactActionIndices;
    ProcessingState processingState = ProcessingState::idle;
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds updateTime{0}; // the clock's time when the position was published
    double speed = 1.0;
    bool operator==(const PlaybackStatus&) const = default;
};

struct NowPlayingItem {
    QString id;
    QString title;
    std::optional<QString> album;
    std::optional<QString> artist;
    std::optional<std::chrono::milliseconds> duration;
    bool playable = true;
    bool operator==(const NowPlayingItem&) const = default;
};

class PlaybackAudioHandler : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::milliseconds()>;

    // The stop routine of the current user and that user's token; routines cannot be compared,
    // so a user compares tokens (newStopOwner gives each user its own). A user with a list to
    // move through also leaves its skip routines, which the desktop's media controls call.
    struct StopSlot {
        quint64 owner = 0;
        std::function<void()> routine;
        std::function<void()> next;
        std::function<void()> previous;
    };

    // With libmpv's default outputs.
    PlaybackAudioHandler();
    // With a given player (tests: FakeMediaPlayer), clock and audio session (none on desktop).
    explicit PlaybackAudioHandler(std::unique_ptr<AbstractMediaPlayer> player, Clock clock = {},
                                  AudioSession* session = nullptr);
    ~PlaybackAudioHandler() override;

    AbstractMediaPlayer& player() { return *m_player; }

    const PlaybackStatus& playbackStatus() const { return m_status; }
    const std::optional<NowPlayingItem>& currentMedia() const { return m_media; }
    bool released() const { return m_released; }

    // The stop slot protocol: a user that takes the player stores its routine under its token;
    // a user that leaves clears the slot only while it still holds its own token.
    static quint64 newStopOwner();
    void setOnStop(quint64 owner, std::function<void()> routine, std::function<void()> next = {},
                   std::function<void()> previous = {});
    bool holdsStop(quint64 owner) const { return m_onStop && m_onStop->owner == owner; }
    // True when the slot held the owner's routine and is now empty.
    bool clearOnStop(quint64 owner);
    const std::optional<StopSlot>& onStop() const { return m_onStop; }

    // Marks the handler in use and publishes the item (without duration).
    void setCurrentMedia(const QString& id, const QString& title,
                         std::optional<QString> artist = std::nullopt,
                         std::optional<QString> album = std::nullopt);
    // Publishes a changed copy of the item (music's metadata updates); none withdraws it.
    void publishMedia(std::optional<NowPlayingItem> item);
    // Withdraws the item; the status becomes not playing, without controls, idle.
    QCoro::Task<void> clear();
    // Marks the handler released, stops the player and withdraws item and status, unless a new
    // user published an item while the player stopped.
    QCoro::Task<void> release();

    // The controls shown for a playing flag: Previous, Pause or Play, Next, Stop.
    static QList<MediaControl> controlsFor(bool playing);

Q_SIGNALS:
    void playbackStatusChanged(const PlaybackStatus& status);
    void currentMediaChanged(const std::optional<NowPlayingItem>& item);
    // The stop slot got a new user or was cleared.
    void onStopChanged();

private:
    void subscribe();
    void attachSession(AudioSession* session);
    void publishStatus(PlaybackStatus status);
    std::chrono::milliseconds now() const { return m_clock(); }

    void onPlaying(bool playing);
    void onPosition(std::chrono::milliseconds position);
    void onRate(double rate);
    void onBuffering(bool buffering);
    void onDuration(std::chrono::milliseconds duration);
    void pauseIfPlaying();

    std::unique_ptr<AbstractMediaPlayer> m_player;
    Clock m_clock;
    QPointer<AudioSession> m_session;
    PlaybackStatus m_status;
    std::optional<NowPlayingItem> m_media;
    std::optional<StopSlot> m_onStop;
    bool m_released = true;
    quint64 m_useGeneration = 0;
};
