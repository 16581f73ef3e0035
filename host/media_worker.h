#pragma once

// One worker thread of the desktop channel with its own mutex, condition and job queue. It runs
// one job at a time, outside the lock, and posts each result back to the UI thread, where the
// call is answered. The two thumbnail workers take the newest job first (the latest requests
// are what is on screen), the probe and recycle workers the oldest.
//
// Owned by DesktopChannelHost and used from the UI thread; the worker thread only takes jobs,
// runs them and posts. The thread shares ownership of its state and of what its job captured,
// so when a job is stuck in a system call that cannot be interrupted (a hung mount) the owner
// can stop waiting and let the thread end on its own later.

#include "engine/encodable_value.h"
#include "engine/method_result.h"

#include <QDeadlineTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

class ReplyPoster;

// One queued call: what to run and the reply it answers.
struct WorkerJob {
    // Runs on the worker thread; the token fires when the worker stops.
    std::function<engine::EncodableValue(std::stop_token stop)> task;
    engine::MethodResult reply;
};

class MediaWorker {
public:
    enum class Order { NewestFirst, OldestFirst };

    // Starts the thread at once; throws std::system_error when it cannot be started.
    MediaWorker(std::shared_ptr<ReplyPoster> poster, Order order);
    // Stops, waiting up to a second for the job that is running.
    ~MediaWorker();

    MediaWorker(const MediaWorker&) = delete;
    MediaWorker& operator=(const MediaWorker&) = delete;

    // Queues a job at the back and wakes the thread. Any time until the worker is destroyed;
    // after requestStop the job is dropped (its reply unanswered).
    void post(WorkerJob job);

    // Sets the stop flag, fires the stop token of the running job, and drops every queued job
    // without an answer. Does not wait.
    void requestStop();

    // Waits for the thread to end until the deadline (requestStop first). True when it ended
    // and was joined; false when it is still in its job and was left to finish alone.
    bool finish(QDeadlineTimer deadline);

    // Threads left running past their deadline in this process (they never touch their owner).
    static int abandonedThreads();

private:
    struct State;
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
    std::thread thread_;
    static std::atomic<int> abandoned_;
};
