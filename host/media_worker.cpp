/*
 * Runs queued jobs one at a time on a single thread and hands each result to a poster. The owner
 * and the thread share one heap-allocated state: the owner pushes jobs and sets the stop flag
 * under its mutex, and the thread waits on its condition, takes a job and runs it with the mutex
 * released. Shutting down takes two steps, a stop request that empties the queue and then a wait
 * for the thread's ended flag, after which the thread is joined or detached.
 */
#include "host/media_worker.h"

#include "host/platform/host_log.h"
#include "host/posted_reply.h"
#include "host/reply_poster.h"

#include <condition_variable>
#include <deque>
#include <mutex>

using namespace std::chrono_literals;

std::atomic<int> MediaWorker::abandoned_{0};

struct MediaWorker::State {
    State(std::shared_ptr<ReplyPoster> replyPoster, Order jobOrder)
        : poster(std::move(replyPoster)), order(jobOrder) {}

    const std::shared_ptr<ReplyPoster> poster;
    const Order order;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<WorkerJob> queue;
    bool stop = false;
    std::stop_source stopSource;
    // Set by the thread as its last step, so the owner can wait with a deadline.
    bool ended = false;
    std::condition_variable endedCondition;
};

// The thread's lambda captures the shared state and not this, so a detached thread can go on using
// the state after the worker object is gone. The state is declared before the thread, so it is
// complete when the thread starts.
MediaWorker::MediaWorker(std::shared_ptr<ReplyPoster> poster, Order order)
    : state_(std::make_shared<State>(std::move(poster), order)),
      thread_([state = state_] { run(state); }) {}

MediaWorker::~MediaWorker() {
    requestStop();
    finish(QDeadlineTimer(1s));
}

int MediaWorker::abandonedThreads() {
    return abandoned_.load();
}

void MediaWorker::post(WorkerJob job) {
    {
        const std::lock_guard lock(state_->mutex);
        if (!state_->stop) {
            state_->queue.push_back(std::move(job));
        }
    }
    state_->wake.notify_one();
    // A job refused after the stop is dropped here, outside the lock.
}

void MediaWorker::requestStop() {
    std::deque<WorkerJob> dropped;
    {
        const std::lock_guard lock(state_->mutex);
        state_->stop = true;
        dropped.swap(state_->queue);
    }
    state_->stopSource.request_stop();
    state_->wake.notify_all();
    // The queued calls are never answered; their replies are dropped outside the lock.
    dropped.clear();
}

bool MediaWorker::finish(QDeadlineTimer deadline) {
    // A thread joined or detached by an earlier call is no longer joinable, so calling again, as
    // the destructor does, neither waits nor counts it twice.
    if (!thread_.joinable()) {
        return true;
    }
    bool ended = false;
    {
        std::unique_lock lock(state_->mutex);
        const auto hasEnded = [this] { return state_->ended; };
        // A deadline that never expires reports a remaining time of -1, which the clamp below
        // would turn into no wait at all, so it gets an untimed wait of its own.
        if (deadline.isForever()) {
            state_->endedCondition.wait(lock, hasEnded);
            ended = true;
        } else {
            ended = state_->endedCondition.wait_for(
                lock, std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)),
                hasEnded);
        }
    }
    if (ended) {
        thread_.join();
        return true;
    }
    qCWarning(lcHost) << "a media job did not end in time; its thread is left to finish alone";
    thread_.detach();
    ++abandoned_;
    return false;
}

void MediaWorker::run(const std::shared_ptr<State>& state) {
    for (;;) {
        WorkerJob job{{}, engine::MethodResult(engine::BinaryReply())};
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stop || !state->queue.empty(); });
            // The stop flag wins over queued jobs.
            if (state->stop) {
                break;
            }
            if (state->order == Order::NewestFirst) {
                job = std::move(state->queue.back());
                state->queue.pop_back();
            } else {
                job = std::move(state->queue.front());
                state->queue.pop_front();
            }
        }
        engine::EncodableValue value;
        if (job.task) {
            try {
                value = job.task(state->stopSource.get_token());
            } catch (...) {
                // A failed job answers null; the worker goes on.
                value = engine::EncodableValue();
            }
        }
        // Frees what the task captured on this thread before the answer is posted, rather than at
        // the end of the loop's turn.
        job.task = nullptr;
        auto posted = std::make_unique<PostedReply>(std::move(job.reply), std::move(value));
        // Refused once the owner is gone: the reply is dropped here, unanswered.
        posted = state->poster->post(std::move(posted));
    }
    const std::lock_guard lock(state->mutex);
    state->ended = true;
    state->endedCondition.notify_all();
}
