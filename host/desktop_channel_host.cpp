/*
 * Turns each channel call into either an immediate answer on the UI thread or a task posted to a
 * media worker together with the MethodResult that will answer it. Replies and progress come back
 * through the shared poster as events, and event() turns them into answers or one-way calls, so
 * the channels stay on the UI thread. Tasks capture copies of the arguments and shared pointers,
 * not the host itself, so they do not depend on its lifetime. The handlers must be removed before
 * the workers stop, and the poster is closed last.
 */
#include "host/desktop_channel_host.h"

#include "engine/desktop_channel_names.h"
#include "engine/files_channel_names.h"
#include "host/clip_progress_event.h"
#include "host/file_jobs.h"
#include "host/media_worker.h"
#include "host/platform/ffmpeg_clip_cutter.h"
#include "host/platform/forward_payload.h"
#include "host/platform/host_log.h"
#include "host/platform/instance_protocol.h"
#include "host/posted_reply.h"
#include "host/reply_poster.h"
#include "host/shell_jobs.h"
#include "host/song_writes.h"

namespace dc = engine::desktop_channel;
namespace fc = engine::files_channel;
using engine::EncodableValue;

namespace {

// The value under the string key when the arguments are a map holding it, else null.
EncodableValue findArgument(const EncodableValue& arguments, const QString& key) {
    // Arguments that are not a map end as a null value, so the callers treat them like a missing
    // key.
    const engine::EncodableMap* map = arguments.asMap();
    if (!map) {
        return {};
    }
    const EncodableValue* value = map->find(key);
    return value ? *value : EncodableValue();
}

// A missing key and a value of another type both give an empty string, so callers cannot tell them
// from an empty string that was sent.
QString stringArgument(const EncodableValue& arguments, const QString& key) {
    // Kept in a local because asString gives a pointer into it; called on the temporary, the
    // pointer would dangle on the next line.
    const EncodableValue value = findArgument(arguments, key);
    const QString* text = value.asString();
    return text ? *text : QString();
}

// The string elements of the list under the key, in order; other elements are skipped.
QStringList stringListArgument(const EncodableValue& arguments, const QString& key) {
    const EncodableValue value = findArgument(arguments, key);
    QStringList strings;
    if (const engine::EncodableList* list = value.asList()) {
        for (const EncodableValue& element : *list) {
            if (const QString* text = element.asString()) {
                strings.append(*text);
            }
        }
    }
    return strings;
}

// An integer argument, of which a 64-bit one gives its low 32 bits; anything else the default.
int intArgument(const EncodableValue& arguments, const QString& key, int fallback) {
    const std::optional<std::int64_t> value = findArgument(arguments, key).asInteger();
    if (!value) {
        return fallback;
    }
    // The unsigned steps keep the low 32 bits: 4294967297 gives 1 and 4294967295 gives -1. The
    // fallback is not used for such values, so a result can be zero or negative.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::uint64_t(*value)));
}

} // namespace

DesktopChannelHost::DesktopChannelHost(engine::BinaryMessenger& messenger,
                                       std::shared_ptr<ShellServices> shell,
                                       HostWindowControl& window, QObject* parent)
    : QObject(parent), channel_(messenger, dc::kChannel), filesChannel_(messenger, fc::kChannel),
      songWrites_(std::make_shared<SongWrites>()), shell_(std::move(shell)), window_(window),
      poster_(std::make_shared<ReplyPoster>(this)) {
    // Both handlers capture this, so they must be taken out before the host is gone.
    channel_.setMethodCallHandler([this](engine::MethodCall call, engine::MethodResult result) {
        handleMethodCall(std::move(call), std::move(result));
    });
    filesChannel_.setMethodCallHandler(
        [this](engine::MethodCall call, engine::MethodResult result) {
            handleFilesCall(std::move(call), std::move(result));
        });
    try {
        // The thumbnail asked for last is served first. The other workers keep the order of the
        // calls, which matters on the recycle worker, where a song's write has to come after the
        // grant asked for before it.
        for (auto& worker : thumbnailWorkers_) {
            worker = std::make_unique<MediaWorker>(poster_, MediaWorker::Order::NewestFirst);
        }
        probeWorker_ = std::make_unique<MediaWorker>(poster_, MediaWorker::Order::OldestFirst);
        recycleWorker_ = std::make_unique<MediaWorker>(poster_, MediaWorker::Order::OldestFirst);
        clipWorker_ = std::make_unique<MediaWorker>(poster_, MediaWorker::Order::OldestFirst);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handlers holding this are
        // removed here before the exception goes on.
        channel_.setMethodCallHandler({});
        filesChannel_.setMethodCallHandler({});
        throw;
    }
}

DesktopChannelHost::~DesktopChannelHost() {
    // The handlers go first, so that no new call can post to a worker that is stopping.
    channel_.setMethodCallHandler({});
    filesChannel_.setMethodCallHandler({});
    stopWorkers(QDeadlineTimer(std::chrono::seconds(1)));
}

bool DesktopChannelHost::stopWorkers(QDeadlineTimer deadline) {
    // The first call's result is the one that tells whether the threads ended; a later call, such
    // as the destructor's, returns at once.
    if (stopped_) {
        return true;
    }
    stopped_ = true;
    // No null check is needed: the constructor either made all five workers or threw.
    const std::array<MediaWorker*, 5> order = {clipWorker_.get(), recycleWorker_.get(),
                                               probeWorker_.get(), thumbnailWorkers_[0].get(),
                                               thumbnailWorkers_[1].get()};
    for (MediaWorker* worker : order) {
        // All are told before any is waited for, so they wind down side by side. Otherwise a slow
        // clip could use up the shared deadline before the others had even heard of the stop.
        worker->requestStop();
    }
    bool allEnded = true;
    for (MediaWorker* worker : order) {
        // The call stands left of the &&, so each worker is waited for even after an earlier one
        // missed the deadline.
        allEnded = worker->finish(deadline) && allEnded;
    }
    // Answers still in flight are not delivered any more (the caller gets "no reply").
    poster_->close();
    return allEnded;
}

bool DesktopChannelHost::event(QEvent* event) {
    // Event types are registered at run time and so cannot be switch labels. Each static_cast
    // below relies on the type comparison before it, as the cast checks nothing itself.
    if (event->type() == TransferProgressEvent::eventType()) {
        const auto* progress = static_cast<TransferProgressEvent*>(event);
        engine::EncodableMap arguments;
        arguments.insert(fc::kDone, progress->done);
        arguments.insert(fc::kTotal, progress->total);
        filesChannel_.invokeOneWay(fc::kTransferProgress, std::move(arguments));
        return true;
    }
    if (event->type() == ClipProgressEvent::eventType()) {
        const auto* progress = static_cast<ClipProgressEvent*>(event);
        engine::EncodableMap arguments;
        arguments.insert(dc::kJob, progress->job);
        arguments.insert(dc::kDone, progress->done);
        arguments.insert(dc::kTotal, progress->total);
        channel_.invokeOneWay(dc::kClipProgress, std::move(arguments));
        return true;
    }
    if (event->type() != PostedReply::eventType()) {
        // Timers, queued signals, deferred deletion and the like are left to QObject, which would
        // stop working for this object if they were swallowed here.
        return QObject::event(event);
    }
    auto* done = static_cast<PostedReply*>(event);
    // The reply went to the worker with the task and came back inside the event, so it is answered
    // on the UI thread.
    done->reply.success(done->value);
    return true;
}

bool DesktopChannelHost::handleForward(std::uint32_t tag, QByteArrayView payload) {
    // False tells the caller that the frame was not taken: nothing was sent and the window was
    // left alone.
    if (tag != instance_protocol::kForwardTag) {
        return false;
    }
    const QStringList paths = parseForwardPayload(payload);
    if (!paths.isEmpty()) {
        engine::EncodableList list;
        for (const QString& path : paths) {
            list.emplace_back(path);
        }
        channel_.invokeOneWay(dc::kOpenFiles, std::move(list));
    }
    window_.raiseAndActivate();
    return true;
}

void DesktopChannelHost::handleMethodCall(engine::MethodCall call, engine::MethodResult result) {
    const QString& method = call.method;
    const EncodableValue& arguments = call.arguments;
    // Each branch either answers the result here or moves it on, into a worker's task or a
    // callback. After the move it must not be touched again in this method.
    if (method == dc::kThumbnail) {
        const QString path = stringArgument(arguments, dc::kPath);
        const int width = intArgument(arguments, dc::kWidth, dc::kDefaultThumbnailWidth);
        const int height = intArgument(arguments, dc::kHeight, dc::kDefaultThumbnailHeight);
        // Workers are picked by turn and not by load: the index goes 0, 1 and back to 0, as (1 +
        // 1) % 2 is 0.
        MediaWorker& worker = *thumbnailWorkers_[nextThumbnail_];
        nextThumbnail_ = (nextThumbnail_ + 1) % thumbnailWorkers_.size();
        // The task runs after this method has returned and the call is gone, so it holds its own
        // copies and a share of the shell services.
        worker.post({[shell = shell_, path, width, height](std::stop_token stop) {
                         return ShellJobs::thumbnail(*shell, path, width, height, stop);
                     },
                     std::move(result)});
    } else if (method == dc::kProbe) {
        const QStringList paths = stringListArgument(arguments, dc::kPaths);
        probeWorker_->post({[shell = shell_, paths](std::stop_token stop) {
                                return ShellJobs::probeFiles(*shell, paths, stop);
                            },
                            std::move(result)});
    } else if (method == dc::kRecycle) {
        const QStringList paths = stringListArgument(arguments, dc::kPaths);
        // The stop token is not passed on, so a recycle that has begun cannot be told to stop;
        // stopWorkers waits for it until its deadline.
        recycleWorker_->post({[shell = shell_, paths](std::stop_token) {
                                  return ShellJobs::recycleFiles(*shell, paths);
                              },
                              std::move(result)});
    } else if (method == dc::kTrimVideo) {
        const QString path = stringArgument(arguments, dc::kPath);
        const std::optional<std::int64_t> start = findArgument(arguments, dc::kStartMs).asInteger();
        const std::optional<std::int64_t> end = findArgument(arguments, dc::kEndMs).asInteger();
        const QString name = stringArgument(arguments, dc::kName);
        const QString folder = stringArgument(arguments, dc::kFolder);
        const std::optional<std::int64_t> job = findArgument(arguments, dc::kJob).asInteger();
        // A start or end that is missing or not an integer reaches the cutter as -1 ms. The job
        // stays optional, because without it no progress is told.
        clipWorker_->post({[path, start = start.value_or(-1), end = end.value_or(-1), name, folder,
                            job, poster = poster_](std::stop_token stop) -> EncodableValue {
                               // Told at most every interval, and at the end; the answer is
                               // posted after, so the last progress comes before it.
                               QDeadlineTimer next(0);
                               FfmpegClipCutter::Progress progress;
                               if (job) {
                                   // The timer and the poster are held by reference, which works
                                   // because both live in this task until the cut has returned.
                                   progress = [&next, &poster,
                                               job = *job](std::chrono::milliseconds done,
                                                           std::chrono::milliseconds total) {
                                       // The timer starts out expired, so the first report goes
                                       // out at once. Later ones are dropped until the interval
                                       // has passed, except the one where done equals total, which
                                       // could otherwise be lost.
                                       if (next.hasExpired() || done == total) {
                                           poster->postEvent(std::make_unique<ClipProgressEvent>(
                                               job, done.count(), total.count()));
                                           next.setRemainingTime(dc::kClipProgressIntervalMs);
                                       }
                                   };
                               }
                               const std::optional<QString> clip =
                                   FfmpegClipCutter::cut(path, std::chrono::milliseconds(start),
                                                         std::chrono::milliseconds(end), folder,
                                                         name, std::move(stop), progress);
                               return clip ? EncodableValue(*clip) : EncodableValue();
                           },
                           std::move(result)});
    } else if (method == dc::kReveal) {
        // Answered once the file manager or the folder fallback took it (true) or not (false).
        auto pending = std::make_shared<engine::MethodResult>(std::move(result));
        // The callback shares ownership of the result, so the answer can be given after this
        // method has returned.
        shell_->reveal(stringArgument(arguments, dc::kPath),
                       [pending](bool shown) { pending->success(shown); });
    } else if (method == dc::kSetFullscreen) {
        // Only a boolean true turns full screen on; a missing key or a value of another type
        // counts as off.
        setFullscreen(findArgument(arguments, dc::kOn).asBool() == std::optional<bool>(true));
        result.success();
    } else if (method == dc::kIsFullscreen) {
        result.success(isFullscreen());
    } else if (method == dc::kKnownFolders) {
        engine::EncodableMap folders;
        for (const auto& [name, path] : shell_->knownFolders()) {
            folders.insert(name, path);
        }
        result.success(folders);
    } else {
        result.notImplemented();
    }
}

void DesktopChannelHost::handleFilesCall(engine::MethodCall call, engine::MethodResult result) {
    const QString& method = call.method;
    const EncodableValue& arguments = call.arguments;
    // Read for every method, also those that take no ids; for them a missing key just gives an
    // empty list.
    const QStringList ids = stringListArgument(arguments, fc::kIds);
    // Moves the result away, so a branch may call this once and must not use the result
    // afterwards. Everything posted here shares one worker with the "recycle" call of the other
    // channel, so these jobs run one after another in the order they came.
    const auto post = [&](std::function<EncodableValue(std::stop_token)> task) {
        recycleWorker_->post({std::move(task), std::move(result)});
    };
    if (method == fc::kFileOperations) {
        result.success(true);
    } else if (method == fc::kTrashedVideos) {
        const QStringList folders = stringListArgument(arguments, fc::kFolders);
        const QStringList extensions = stringListArgument(arguments, fc::kExtensions);
        post([folders, extensions](std::stop_token) {
            return FileJobs::trashedVideos(folders, extensions);
        });
    } else if (method == fc::kSetTrashed) {
        // A missing flag or one of another type counts as false, which means restoring and not
        // moving files into the trash.
        const bool trashed = findArgument(arguments, fc::kTrashed).asBool().value_or(false);
        post([shell = shell_, ids, trashed](std::stop_token) {
            return FileJobs::setTrashed(*shell, ids, trashed);
        });
    } else if (method == fc::kDeleteForever) {
        post([ids](std::stop_token) { return FileJobs::deleteForever(ids); });
    } else if (method == fc::kCreateFolder) {
        const QString path = stringArgument(arguments, fc::kRelativePath);
        post([path](std::stop_token) { return FileJobs::createFolder(path); });
    } else if (method == fc::kCopyVideos || method == fc::kMoveVideos) {
        const QString folder = stringArgument(arguments, fc::kRelativePath);
        const bool move = method == fc::kMoveVideos;
        // The task shares the stop source current at the time of the call. A cancel signals that
        // one and then replaces it, so this task is reached by later cancels but not by earlier
        // ones.
        post([ids, folder, move, cancel = transfers_, poster = poster_](std::stop_token stop) {
            // Stopped by the worker's end or by a cancel, whichever comes first.
            std::stop_source both;
            // The callbacks are declared after the source they use, so they are destroyed before
            // it. A stop_callback runs at once if the stop was already requested, so a transfer
            // cancelled while still queued starts out stopped and carries no file.
            const std::stop_callback onStop(stop, [&both] { both.request_stop(); });
            const std::stop_callback onCancel(cancel->get_token(),
                                              [&both] { both.request_stop(); });
            // Told at most every 100 ms, and at the end.
            QDeadlineTimer next(0);
            const auto progress = [&](std::int64_t done, std::int64_t total) {
                // A report at 0 ms is sent, one at 40 ms is dropped unless it is the last, and one
                // at 130 ms is sent again.
                if (next.hasExpired() || done == total) {
                    poster->postEvent(std::make_unique<TransferProgressEvent>(done, total));
                    next.setRemainingTime(100);
                }
            };
            return FileJobs::transfer(ids, folder, move, both.get_token(), progress);
        });
    } else if (method == fc::kCancelTransfer) {
        // The old source is signalled before it is replaced; the tasks holding it keep it alive.
        // Without the fresh one, each later copy or move would find itself stopped from the start.
        transfers_->request_stop();
        transfers_ = std::make_shared<std::stop_source>();
        // Answered without waiting for the transfers to end; each of them still gives its own
        // answer.
        result.success();
    } else if (method == fc::kRequestSongWrite) {
        const QStringList folders = stringListArgument(arguments, fc::kFolders);
        // The grants are used by this task and the write below, both on the recycle worker, so the
        // two do not touch them at the same time.
        post([writes = songWrites_, ids, folders](std::stop_token) {
            engine::EncodableList granted;
            for (const QString& id : writes->grant(ids, folders)) {
                granted.emplace_back(id);
            }
            return granted;
        });
    } else if (method == fc::kWriteSong) {
        const QString source = stringArgument(arguments, fc::kSource);
        post([writes = songWrites_, ids, source](std::stop_token) -> EncodableValue {
            // The count is checked first, so first() is not called on an empty list; no id or
            // several ids give false.
            return ids.size() == 1 && writes->write(ids.first(), source);
        });
    } else if (method == fc::kRenameVideo) {
        const QString name = stringArgument(arguments, fc::kName);
        post([ids, name](std::stop_token) { return FileJobs::renameVideo(ids, name); });
    } else {
        result.notImplemented();
    }
}

bool DesktopChannelHost::isFullscreen() const {
    // The window manager can leave full screen by itself (its key or menu): the window's real
    // state is the truth, not a flag of our own.
    return window_.state() == HostWindowControl::State::FullScreen;
}

void DesktopChannelHost::setFullscreen(bool on) {
    // Besides saving work, this keeps a second "on" from overwriting the saved window with the
    // full-screen state and geometry.
    if (on == isFullscreen()) {
        return;
    }
    if (on) {
        // Must be read before showFullScreen changes both.
        saved_ = SavedWindow{window_.state(), window_.geometry()};
        window_.showFullScreen();
        return;
    }
    // A maximized window gets its size from the window system, so its saved geometry is not
    // applied.
    if (saved_ && saved_->state == HostWindowControl::State::Maximized) {
        window_.showMaximized();
    } else {
        window_.showNormal();
        // Nothing is saved when full screen was entered by other means than this method; the
        // window is then just shown normally.
        if (saved_) {
            window_.setGeometry(saved_->geometry);
        }
    }
    // Dropped so that a full screen entered later by the window manager does not bring back this
    // old geometry.
    saved_.reset();
}
