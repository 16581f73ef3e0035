#pragma once

// A deterministic stand-in for MediaPlayer with the same contract (see AbstractMediaPlayer):
// the same input checks, open completion and supersession, completion at the end of an item,
// playlist and track semantics. Time passes only through its FakeClock: while playing, each
// advance moves the position by the step times the rate, through the end of the item and on to
// the next playlist entry. Operations answer on the next event-loop turn, like libmpv's replies;
// with holdOpens(true) an open waits until the test completes or fails it, and with
// keepPlayingWhileOpening(true) the item before plays on (and may end) until then, as libmpv's
// does while it reads the new file. Test thread only.

#include "app/platform/abstract_media_player.h"
#include "app/platform/player_reply.h"
#include "tests/support/fake_clock.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

namespace testing_support {

// What the fake reports for a location once it is open.
struct FakeMedia {
    std::chrono::milliseconds duration{3000};
    int width = 320;
    int height = 240;
    int audioTracks = 1;
    int subtitleTracks = 0;
    // The codec of each embedded subtitle track in order; "subrip" for those not named.
    QStringList subtitleCodecs{};
    bool fails = false; // the open fails as LoadFailed, with errorText reported first
    QString errorText = QStringLiteral("Failed to open the fake media.");
};

class FakeMediaPlayer : public AbstractMediaPlayer {
    Q_OBJECT

    class Backend;

public:
    // Without a clock the player keeps one of its own (clock()).
    explicit FakeMediaPlayer(FakeClock* clock = nullptr, QObject* parent = nullptr);
    ~FakeMediaPlayer() override;

    FakeClock& clock() { return *m_clock; }

    // Media the player knows; an unknown location opens as a default FakeMedia.
    void addMedia(const QString& location, FakeMedia media);
    void holdOpens(bool hold) { m_holdOpens = hold; }
    void keepPlayingWhileOpening(bool keep) { m_keepPlayingWhileOpening = keep; }
    bool hasPendingOpen() const { return m_pending.has_value(); }
    // Completes or fails the pending open (held opens); false when none is pending.
    bool completeOpen();
    bool failOpen(const QString& text);

    // Events a test injects as the player would report them.
    void reportBuffering(bool buffering);
    void reportErrorText(const QString& text);
    // The text of the subtitle on screen (libmpv's sub-text).
    void reportSubtitleText(const QString& text);
    // Moves the position at once (a stall or an outside seek), with no completion.
    void jumpTo(std::chrono::milliseconds position);

    // The raw libmpv back end: present by default, recording what is set and run.
    void setMpvPresent(bool present) { m_mpvPresent = present; }
    const QMap<QString, QString>& mpvProperties() const { return m_mpvProperties; }
    const QList<QStringList>& mpvCommands() const { return m_mpvCommands; }
    // An audio filter text the back end's "af set" refuses (the chain in force stays).
    void refuseFilter(const QString& text) { m_refusedFilters.append(text); }
    // A subtitle file addSubtitle fails for, as libmpv does for one it cannot read.
    void refuseSubtitle(const QString& path) { m_refusedSubtitles.append(path); }
    // The names of the operations called, in order ("open", "play", "seek"...).
    const QStringList& calls() const { return m_calls; }
    // The head starts asked for (preload), in order; the fake loads nothing for them.
    struct LoadRequest {
        QString location;
        std::optional<std::chrono::milliseconds> start;
    };
    const QList<LoadRequest>& preloads() const { return m_preloads; }
    // The opens asked for, in order, as they were asked (location and start).
    const QList<LoadRequest>& opens() const { return m_opens; }
    // Players made by createIndependent that still exist.
    QList<FakeMediaPlayer*> independents() const;
    bool isDisposed() const { return m_disposed; }

    const MediaPlayerState& state() const override { return m_state; }
    QCoro::Task<void> open(const QString& location, OpenOptions options = {}) override;
    void preload(const QString& location,
                 std::optional<std::chrono::milliseconds> start) override {
        m_calls.append(QStringLiteral("preload"));
        m_preloads.append(LoadRequest{location, start});
    }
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
    MpvBackend* mpv() override;
    QCoro::Task<std::unique_ptr<AbstractMediaPlayer>> createIndependent() override;
    QCoro::Task<void> dispose() override;

private:
    struct Pending {
        qint64 entry = 0;
        QString location;
        bool play = true;
        std::chrono::milliseconds start{0};
        PlayerReply<void> reply;
    };

    // Answers on the next event-loop turn, or fails Disposed at once after dispose().
    PlayerReply<void> answer(const char* call);
    void later(std::function<void()> step);
    void onAdvanced(std::chrono::milliseconds step);
    void loadEntry(qint64 entry, bool play, std::chrono::milliseconds start);
    void unload();
    // The playlist becomes the one entry, not loaded yet (buffering).
    void replaceWith(qint64 entry, const QString& location);
    void finishOpen(bool success, const QString& text);
    const FakeMedia& mediaFor(const QString& location) const;
    int currentIndex() const { return m_state.playlist.index; }

    void setPlaying(bool playing);
    void setPosition(std::chrono::milliseconds position);
    void setCompleted(bool completed);
    void setPlaylist(MediaPlaylist playlist);

    std::unique_ptr<FakeClock> m_ownClock;
    FakeClock* m_clock;
    std::unique_ptr<Backend> m_backend;
    MediaPlayerState m_state;
    QMap<QString, FakeMedia> m_media;
    FakeMedia m_defaultMedia;
    std::optional<Pending> m_pending;
    bool m_holdOpens = false;
    bool m_keepPlayingWhileOpening = false;
    bool m_paused = false;
    bool m_mpvPresent = true;
    bool m_disposed = false;
    bool m_loaded = false;
    qint64 m_nextEntry = 1;
    QMap<QString, QString> m_mpvProperties;
    QList<QStringList> m_mpvCommands;
    QStringList m_refusedFilters;
    QStringList m_refusedSubtitles;
    QStringList m_calls;
    QList<LoadRequest> m_preloads;
    QList<LoadRequest> m_opens;
    QList<QPointer<FakeMediaPlayer>> m_independents;
};

} // namespace testing_support
