/*
 * Runs a MediaWorker on small hand-made jobs and checks whether each ran, in what order, and with
 * which status its reply ended. A finished job's value goes through a ReplyPoster to ReplyDesk as
 * an event; the desk answers it, and that answer is queued once more before it lands in the
 * fixture's responses. Both hops need a running event loop, so tests wait with waitUntil even
 * after the worker has finished. A Gate holds the worker inside one job while others are queued or
 * a stop is requested.
 */
#include "host/media_worker.h"
#include "host/posted_reply.h"
#include "host/reply_poster.h"

#include "support/run_task.h"

#include <QObject>

#include <gtest/gtest.h>

#include <ostream>

#include <condition_variable>
#include <mutex>

using namespace std::chrono_literals;
using engine::BinaryResponse;
using engine::EncodableValue;

namespace {

// Stands in for the channel host: answers every finished job on the UI thread.
class ReplyDesk : public QObject {
public:
    std::vector<EncodableValue> values;

    // Qt delivers a posted event on the thread the receiver lives in, so values needs no lock.
    // Other events must go on to QObject::event: the calls that reply() queues on this object
    // arrive that way and would otherwise never run.
    bool event(QEvent* event) override {
        if (event->type() != PostedReply::eventType()) {
            return QObject::event(event);
        }
        auto* done = static_cast<PostedReply*>(event);
        values.push_back(done->value);
        done->reply.success(done->value);
        return true;
    }
};

// A gate a job waits at until the test opens it.
class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        // Counted and announced under the lock before blocking, so waitForWaiter sees the job
        // whether it asks earlier or later. The count never goes down.
        ++waiting_;
        changed_.notify_all();
        // Returns at once if the gate is already open, and a wake-up meant for waitForWaiter does
        // not let the job through.
        changed_.wait(lock, [this] { return open_; });
    }
    // Gives up with false after five seconds, so a job that never starts fails the test instead of
    // hanging it.
    bool waitForWaiter() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [this] { return waiting_ > 0; });
    }
    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
};

class MediaWorkerTest : public ::testing::Test {
protected:
    // A pending reply whose outcome lands in responses[index].
    engine::MethodResult reply() {
        // The index is captured rather than a reference, because a later emplace_back may move the
        // elements.
        const size_t index = responses.size();
        responses.emplace_back();
        // A responder may be called on the worker thread: it queues, like a messenger's.
        return engine::MethodResult(engine::BinaryReply([this, index](BinaryResponse response) {
            QMetaObject::invokeMethod(
                &desk, [this, index, status = response.status] { responses[index] = status; },
                Qt::QueuedConnection);
        }));
    }
    // The task runs on the worker's thread, hence the lock; the tests read order once all replies
    // are in.
    WorkerJob recording(int id) {
        return {[this, id](std::stop_token) {
                    const std::lock_guard lock(orderMutex);
                    order.push_back(id);
                    return EncodableValue(id);
                },
                reply()};
    }
    // Holds the gate by reference, so the gate must outlive the job's wait.
    WorkerJob blocking(Gate& gate) {
        return {[&gate](std::stop_token) {
                    gate.wait();
                    return EncodableValue(QStringLiteral("blocked"));
                },
                reply()};
    }
    // Also true when no reply was ever made, so a job has to be posted before waiting on this.
    bool allAnswered() const {
        return std::all_of(responses.begin(), responses.end(),
                           [](const auto& status) { return status.has_value(); });
    }

    ReplyDesk desk;
    std::shared_ptr<ReplyPoster> poster = std::make_shared<ReplyPoster>(&desk);
    std::vector<std::optional<BinaryResponse::Status>> responses;
    std::mutex orderMutex;
    std::vector<int> order;
};

struct OrderCase {
    const char* name;
    MediaWorker::Order order;
    std::vector<int> expected;
    // Makes a failing case print its name instead of its raw bytes.
    friend void PrintTo(const OrderCase& value, std::ostream* out) { *out << value.name; }
};

class MediaWorkerOrder : public MediaWorkerTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(MediaWorkerOrder, JobsQueuedWhileBusyRunInTheWorkersOrder) {
    MediaWorker worker(poster, GetParam().order);
    Gate gate;
    worker.post(blocking(gate));
    // The worker must be inside the blocking job before the others are posted. Otherwise, with
    // NewestFirst, it could take job 3 before 4 and 5 were queued, and the order would depend on
    // timing.
    ASSERT_TRUE(gate.waitForWaiter());
    for (int id = 1; id <= 5; ++id) {
        worker.post(recording(id));
    }
    gate.open();
    ASSERT_TRUE(testing_support::waitUntil([&] { return allAnswered(); }));
    // The blocking job records no id: six replies, but five entries here.
    EXPECT_EQ(order, GetParam().expected);
    for (const auto& status : responses) {
        EXPECT_EQ(status, BinaryResponse::Status::Replied);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, MediaWorkerOrder,
    ::testing::Values(
        OrderCase{"ThumbnailNewestFirst", MediaWorker::Order::NewestFirst, {5, 4, 3, 2, 1}},
        OrderCase{"ProbeOldestFirst", MediaWorker::Order::OldestFirst, {1, 2, 3, 4, 5}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MediaWorkerTest, ATaskThatThrowsAnswersNull) {
    MediaWorker worker(poster, MediaWorker::Order::OldestFirst);
    // The return type is spelled out because a body that only throws would be deduced as void.
    worker.post(
        {[](std::stop_token) -> EncodableValue { throw std::runtime_error("broken"); }, reply()});
    // A job with no task at all gets null too, and its answer shows that the worker outlived the
    // throw before it.
    worker.post({{}, reply()});
    ASSERT_TRUE(testing_support::waitUntil([&] { return allAnswered(); }));
    ASSERT_EQ(desk.values.size(), 2u);
    EXPECT_TRUE(desk.values[0].isNull());
    EXPECT_TRUE(desk.values[1].isNull());
    EXPECT_EQ(responses[0], BinaryResponse::Status::Replied);
}

TEST_F(MediaWorkerTest, StoppingDropsQueuedJobsAndWaitsOnlyForTheRunningOne) {
    MediaWorker worker(poster, MediaWorker::Order::NewestFirst);
    Gate gate;
    worker.post(blocking(gate));
    ASSERT_TRUE(gate.waitForWaiter());
    for (int id = 1; id <= 5; ++id) {
        worker.post(recording(id));
    }
    // The stop comes before the gate opens; the other way round the worker could start on the
    // queued jobs first.
    worker.requestStop();
    gate.open();
    EXPECT_TRUE(worker.finish(QDeadlineTimer(10s)));
    ASSERT_TRUE(testing_support::waitUntil([&] { return allAnswered(); }));
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(responses[0], BinaryResponse::Status::Replied);
    // Index 0 is the blocking job, which was already running and keeps its real answer; 1 to 5
    // were still queued.
    for (size_t i = 1; i < responses.size(); ++i) {
        EXPECT_EQ(responses[i], BinaryResponse::Status::NoReply) << i;
    }
}

TEST_F(MediaWorkerTest, StoppingFiresTheRunningJobsStopToken) {
    MediaWorker worker(poster, MediaWorker::Order::OldestFirst);
    Gate started;
    worker.post({[&started](std::stop_token stop) {
                     // The gate's roles are swapped here: the job opens it and the test waits.
                     started.open();
                     std::mutex mutex;
                     std::condition_variable_any never;
                     std::unique_lock lock(mutex);
                     // The predicate is never true and nobody notifies, so only the stop token can
                     // end this wait.
                     never.wait(lock, stop, [] { return false; });
                     return EncodableValue(stop.stop_requested());
                 },
                 reply()});
    // Without this the stop could arrive while the job was still queued, and it would be dropped
    // instead of run.
    started.wait();
    worker.requestStop();
    EXPECT_TRUE(worker.finish(QDeadlineTimer(10s)));
    ASSERT_TRUE(testing_support::waitUntil([&] { return allAnswered(); }));
    ASSERT_EQ(desk.values.size(), 1u);
    EXPECT_EQ(desk.values[0], EncodableValue(true));
}

TEST_F(MediaWorkerTest, AJobPostedAfterTheStopIsDroppedUnanswered) {
    MediaWorker worker(poster, MediaWorker::Order::OldestFirst);
    worker.requestStop();
    worker.post(recording(1));
    ASSERT_TRUE(testing_support::waitUntil([&] { return allAnswered(); }));
    EXPECT_EQ(responses[0], BinaryResponse::Status::NoReply);
    EXPECT_TRUE(order.empty());
}

TEST_F(MediaWorkerTest, AReplyThatCannotBePostedIsDroppedUnanswered) {
    poster->close();
    MediaWorker worker(poster, MediaWorker::Order::OldestFirst);
    worker.post(recording(1));
    ASSERT_TRUE(testing_support::waitUntil([&] { return allAnswered(); }));
    // The job itself did run; only its value found no way to the desk.
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_EQ(responses[0], BinaryResponse::Status::NoReply);
    EXPECT_TRUE(desk.values.empty());
}

TEST_F(MediaWorkerTest, AStuckJobIsLeftToFinishAloneAfterTheDeadline) {
    // Shared with the job, whose thread goes on using the gate after the worker is gone.
    auto gate = std::make_shared<Gate>();
    // The count is static and may include threads left by earlier tests, so the difference is
    // checked.
    const int abandonedBefore = MediaWorker::abandonedThreads();
    {
        MediaWorker worker(poster, MediaWorker::Order::OldestFirst);
        // Ignores its stop token, like a read blocked on a hung mount.
        worker.post({[gate](std::stop_token) {
                         gate->wait();
                         return EncodableValue();
                     },
                     reply()});
        ASSERT_TRUE(gate->waitForWaiter());
        worker.requestStop();
        // The gate is still shut, so the 50 ms must run out.
        EXPECT_FALSE(worker.finish(QDeadlineTimer(50ms)));
    }
    EXPECT_EQ(MediaWorker::abandonedThreads(), abandonedBefore + 1);
    // The thread owns what it uses: ending it now, after its owner is gone, is safe.
    poster->close();
    gate->open();
    // Waiting here also keeps the fixture alive until the late reply, which points back into it,
    // has arrived.
    EXPECT_TRUE(testing_support::waitUntil([&] { return allAnswered(); }));
    EXPECT_EQ(responses[0], BinaryResponse::Status::NoReply);
}

} // namespace
