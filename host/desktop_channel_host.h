#pragma once

// The host's side of the "vexalune/desktop" channel. Answers the application's calls: known
// folders, reveal and full screen at once on the UI thread; probe, thumbnail, recycle and clips
// on its five media workers (two thumbnail workers taken in turn, one probe, one recycle and one
// clip worker), whose results come back as events and are answered here. Also turns a forwarded
// command line into the one-way call "openFiles" and raises the window for it.
//
// It answers the files channel ("vexalune/files") as well: the trash of the library's videos and
// the file operations on them, all on the recycle worker (FileJobs), with the progress of a copy
// or move told to the application as it goes and a cancel that stops it; and the rewrite of a
// song's file by the tag editor (SongWrites), also on that worker.
//
// Owns the channels' handlers and the workers; uses the window control and the shell services,
// which outlive it (the jobs share the shell services with the worker threads). UI thread only.

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "host/platform/host_window_control.h"
#include "host/platform/shell_services.h"

#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QObject>
#include <QRect>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>

class MediaWorker;
class ReplyPoster;
class SongWrites;

class DesktopChannelHost : public QObject {
    Q_OBJECT
public:
    // Installs the channel's handler, then starts the two thumbnail workers, the probe worker
    // and the recycle worker; throws std::system_error when a thread cannot be started.
    DesktopChannelHost(engine::BinaryMessenger& messenger, std::shared_ptr<ShellServices> shell,
                       HostWindowControl& window, QObject* parent = nullptr);
    // Removes the handler and stops the workers (see stopWorkers, with a one-second deadline).
    ~DesktopChannelHost() override;

    // A frame forwarded by another launch over the single-instance socket. Only the forward tag
    // is taken: its paths go to "openFiles" when there are any, and the window is raised either
    // way.
    bool handleForward(std::uint32_t tag, QByteArrayView payload);

    // Stops the workers in the order clip, recycle, probe, thumbnail workers: all are told to stop
    // first (their queued calls are dropped unanswered), then each is waited for in that order
    // until the shared deadline. True when every thread ended; later calls are no-ops.
    bool stopWorkers(QDeadlineTimer deadline);

    // Which thumbnail worker takes the next "thumbnail" call (0 or 1).
    std::size_t nextThumbnailWorker() const { return nextThumbnail_; }

protected:
    bool event(QEvent* event) override;

private:
    struct SavedWindow {
        HostWindowControl::State state;
        QRect geometry;
    };

    void handleMethodCall(engine::MethodCall call, engine::MethodResult result);
    void handleFilesCall(engine::MethodCall call, engine::MethodResult result);
    void setFullscreen(bool on);
    bool isFullscreen() const;

    engine::MethodChannel channel_;
    engine::MethodChannel filesChannel_;
    // Stops every copy or move posted so far; replaced by a fresh one at each cancel.
    std::shared_ptr<std::stop_source> transfers_ = std::make_shared<std::stop_source>();
    // The songs granted a rewrite; shared with the jobs on the recycle worker.
    std::shared_ptr<SongWrites> songWrites_;
    std::shared_ptr<ShellServices> shell_;
    HostWindowControl& window_;
    std::shared_ptr<ReplyPoster> poster_;
    std::array<std::unique_ptr<MediaWorker>, 2> thumbnailWorkers_;
    std::size_t nextThumbnail_ = 0;
    std::unique_ptr<MediaWorker> probeWorker_;
    std::unique_ptr<MediaWorker> recycleWorker_;
    std::unique_ptr<MediaWorker> clipWorker_;
    std::optional<SavedWindow> saved_;
    bool stopped_ = false;
};
