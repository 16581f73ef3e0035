#pragma once

// The media player every screen and service drives: the shared player of the playback handler,
// a crossfade tail, and the fake of the tests. Lives on the UI thread; no call blocks it. Each
// request is sent at once, in call order, whether or not its task is awaited; awaiting gives its
// answer (a MediaPlayerError on failure). Tasks resume from the event loop after the player has
// applied the events that came with the answer, so state() is current by then.
//
// Contract (held by MediaPlayer over libmpv and by FakeMediaPlayer alike):
// - open() replaces the playlist with the item and completes once the item is open (duration and
//   tracks known); it fails with Refused for a location or header MediaInputCheck refuses
//   (nothing is sent), LoadFailed when the item cannot be opened, Superseded when a newer open
//   or stop() came first. Track, subtitle and pause choices of an earlier item never carry over:
//   every item opens with audio "auto" and subtitles "no", playing or paused as asked.
// - completed turns true at the end of an item (the last item then stays at its end, paused),
//   false when a new item starts or a seek leaves the end; a stop is no completion. state().entry
//   names the item that ended: an open's old item may still end before the new one starts.
// - play() at the end of the item starts it again from the beginning.
// - Every signal is emitted only when its value changed, after state() holds the new value.

#include "app/platform/media_player_state.h"
#include "app/platform/mpv_backend.h"

#include <qcoro/qcorotask.h>

#include <QObject>

#include <chrono>
#include <memory>

class AbstractMediaPlayer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~AbstractMediaPlayer() override = default;

    virtual const MediaPlayerState& state() const = 0;

    // Opens a local path, a file: URL or a URL of an allowed scheme (see MediaInputCheck).
    virtual QCoro::Task<void> open(const QString& location, OpenOptions options = {}) = 0;
    // Starts loading an item paused, ahead of the open() that will ask for it with the same
    // location, start and no headers: that open takes the running load over instead of starting
    // again. Any other open, or stop(), drops it. Players without such a head start ignore it.
    virtual void preload(const QString& location, std::optional<std::chrono::milliseconds> start) {
        Q_UNUSED(location);
        Q_UNUSED(start);
    }
    // Appends an entry to the playlist (played next, gaplessly); gives its playlist entry id.
    virtual QCoro::Task<qint64> append(const QString& location) = 0;
    // Removes the playlist entry at the index.
    virtual QCoro::Task<void> removeAt(int index) = 0;

    virtual QCoro::Task<void> play() = 0;
    virtual QCoro::Task<void> pause() = 0;
    virtual QCoro::Task<void> playOrPause() = 0;
    // Exact seek to an absolute position.
    virtual QCoro::Task<void> seek(std::chrono::milliseconds position) = 0;
    virtual QCoro::Task<void> setRate(double rate) = 0;
    // Volume in percent, clamped to 0..200.
    virtual QCoro::Task<void> setVolume(double percent) = 0;
    virtual QCoro::Task<void> setLoop(LoopMode mode) = 0;
    // A track id of state().tracks.audio, "auto" or "no".
    virtual QCoro::Task<void> selectAudioTrack(const QString& id) = 0;
    // A track id of state().tracks.subtitle, "auto" or "no".
    virtual QCoro::Task<void> selectSubtitleTrack(const QString& id) = 0;
    // Adds an external subtitle file or URL (checked like open's location).
    virtual QCoro::Task<void> addSubtitle(const QString& location,
                                          SubtitleSelect select = SubtitleSelect::Select) = 0;
    // Stops playback and clears the playlist; a pending open fails as Superseded.
    virtual QCoro::Task<void> stop() = 0;

    // Raw libmpv access, or null when the player does not run on libmpv.
    virtual MpvBackend* mpv() = 0;

    // A second player with its own core and the same settings (the crossfade tail); the caller
    // owns it. Created off the UI thread where creating a core could wait.
    virtual QCoro::Task<std::unique_ptr<AbstractMediaPlayer>> createIndependent() = 0;

    // Stops the core and frees it without blocking the UI thread; every later request fails
    // with Disposed. Destroying the object afterwards is cheap.
    virtual QCoro::Task<void> dispose() = 0;

Q_SIGNALS:
    void playingChanged(bool playing);
    void positionChanged(std::chrono::milliseconds position);
    void durationChanged(std::chrono::milliseconds duration);
    void bufferChanged(std::chrono::milliseconds buffer);
    void bufferingChanged(bool buffering);
    void completedChanged(bool completed);
    void rateChanged(double rate);
    void volumeChanged(double volume);
    void loopChanged(LoopMode mode);
    // A libmpv error or fatal log text (may contain the address: never log it verbatim).
    void errorText(const QString& text);
    void tracksChanged(const MediaTracks& tracks);
    void selectedTracksChanged(const SelectedTracks& track);
    void widthChanged(int width);
    void heightChanged(int height);
    void playlistChanged(const MediaPlaylist& playlist);
    void subtitleTextChanged(const QString& text);
};
