// Seek previews: buckets, the single outstanding request, the cache, supersession by a new
// video, disposal, and the frames channel that nobody answers on the desktop.

#include "app/platform/phone_channel_names.h"
#include "app/platform/player_reply.h"
#include "app/player/frame_service.h"
#include "app/player/seek_preview_controller.h"
#include "engine/local_messenger_pair.h"
#include "engine/method_channel.h"

#include "support/case_name.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Takes twenty passes over the event queue, since one resumed coroutine may post the event that
// resumes the next. It doesn't wait for timers still to come.
void settle() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
}

// A frame source whose answers the test gives, one request at a time.
class HeldFrames {
public:
    // The reply is kept as a copy of the one the coroutine waits on. Completing this copy in
    // answer() is what resumes that coroutine.
    struct Request {
        QString path;
        milliseconds position;
        PlayerReply<std::optional<QByteArray>> reply;
    };

    // The returned function keeps a pointer to this object, so it must not be called after the
    // HeldFrames is gone.
    SeekPreviewController::FrameSource source() {
        return
            [this](QString path, milliseconds position) -> QCoro::Task<std::optional<QByteArray>> {
                PlayerReply<std::optional<QByteArray>> reply;
                // Queued before the wait, so that a test can look at the path and position while
                // the controller still has no answer.
                requests.push_back(Request{path, position, reply});
                ++asked;
                co_return co_await reply;
            };
    }
    SeekPreviewController::ReleaseSink release() {
        return [this]() -> QCoro::Task<void> {
            ++released;
            co_return;
        };
    }
    // Answers the oldest open request with a frame naming its position (or none).
    void answer(bool withFrame = true) {
        // Needs an open request, as front() on an empty deque is undefined. The request leaves the
        // queue before it is answered: the answer may make the controller ask again, and front()
        // is then the new request.
        Request request = requests.front();
        requests.pop_front();
        request.reply.succeed(withFrame ? std::optional<QByteArray>(frameAt(request.position))
                                        : std::nullopt);
        settle();
    }
    // Makes each frame recognisable by where it was taken: 10 s gives "frame@10000".
    static QByteArray frameAt(milliseconds position) {
        return QByteArray("frame@") + QByteArray::number(position.count());
    }

    // Holds just the unanswered requests, while asked also counts those already answered.
    std::deque<Request> requests;
    int asked = 0;
    int released = 0;
};

class SeekPreviewTest : public ::testing::Test {
protected:
    // Ends each coroutine still waiting before the members are destroyed. It loops because an
    // answer can let a waiting bucket through as a further request.
    void TearDown() override {
        while (!frames.requests.empty()) {
            frames.answer(false);
        }
    }
    // Declared before the controller, so it is built first and destroyed last: the controller's
    // two functions point into it.
    HeldFrames frames;
    SeekPreviewController controller{frames.source(), frames.release()};
};

struct StepCase {
    const char* name;
    milliseconds duration;
    milliseconds step;
};

class SeekPreviewStep : public ::testing::TestWithParam<StepCase> {};

// The step is the duration divided by 150, and 1000 ms for a zero duration. So 7200 s gives 48000
// ms, and 225 s gives 1500 ms, which shows that steps need not be whole seconds.
TEST_P(SeekPreviewStep, CutsTheVideoIntoAboutOneHundredFiftyBuckets) {
    SeekPreviewController controller(
        [](QString, milliseconds) -> QCoro::Task<std::optional<QByteArray>> {
            co_return std::nullopt;
        },
        {});
    // Setting the media is enough to fix the step. No frame is requested here, so the source above
    // has nothing to do.
    controller.setMedia(QStringLiteral("/v/a.mp4"), GetParam().duration);
    EXPECT_EQ(controller.step(), GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(Durations, SeekPreviewStep,
                         ::testing::Values(StepCase{"Zero", 0ms, 1000ms},
                                           StepCase{"TwoAndAHalfMinutes", 150s, 1000ms},
                                           StepCase{"TenMinutes", 600s, 4000ms},
                                           StepCase{"TwoHours", 7200s, 48000ms},
                                           StepCase{"RoundsToNearest", 225s, 1500ms}),
                         testing_support::CaseName{});

TEST_F(SeekPreviewTest, RequestsBeforeAnyMediaOrWithoutAPathSendNothing) {
    controller.request(5s);
    // A duration alone is not enough: without a path the second request is dropped just like the
    // one before any media.
    controller.setMedia(std::nullopt, 100s);
    controller.request(5s);
    settle();
    EXPECT_EQ(frames.asked, 0);
}

TEST_F(SeekPreviewTest, PositionsOfOneBucketShareAFrameTakenAtTheBucketsStart) {
    controller.setMedia(QStringLiteral("/v/a.mp4"), 7200s);
    // The step for 7200 s is 48000 ms, so 47999 ms is the last position of bucket 0, and the frame
    // is asked for at 0 ms.
    controller.request(47999ms);
    settle();
    ASSERT_EQ(frames.requests.size(), 1u);
    EXPECT_EQ(frames.requests.front().position, 0ms);
    frames.answer();
    // Also bucket 0, now cached, so the count of requests stays at 1.
    controller.request(10ms);
    settle();
    EXPECT_EQ(frames.asked, 1);
    EXPECT_EQ(controller.frame(), HeldFrames::frameAt(0ms));
}

TEST_F(SeekPreviewTest, ADragOverTenBucketsAsksOnlyForTheLastOneNext) {
    // 100 s over 150 would be about 667 ms, but the step doesn't go below 1000 ms, so the buckets
    // here are whole seconds.
    controller.setMedia(QStringLiteral("/v/a.mp4"), 100s);
    controller.request(0ms);
    settle();
    for (int bucket = 1; bucket <= 10; ++bucket) {
        // The extra 500 ms puts each position in the middle of its bucket: 10500 ms belongs to
        // bucket 10 and is asked for as 10 s.
        controller.request(milliseconds(bucket * 1000 + 500));
    }
    settle();
    EXPECT_EQ(frames.asked, 1);
    // answer() settles before it returns, so the request for the waiting bucket is already open on
    // the next line.
    frames.answer();
    EXPECT_EQ(frames.asked, 2);
    EXPECT_EQ(frames.requests.front().position, 10s);
    EXPECT_FALSE(controller.hasFrame()) << "a newer bucket waited, so the old frame is not shown";
    frames.answer();
    EXPECT_EQ(controller.frame(), HeldFrames::frameAt(10s));
    // Still two: buckets 1 to 9 were each replaced by a newer one while the first request was
    // open, and are not fetched afterwards.
    EXPECT_EQ(frames.asked, 2);
}

TEST_F(SeekPreviewTest, ReturningToAFetchedBucketShowsItAtOnceAndMakesItNewest) {
    controller.setMedia(QStringLiteral("/v/a.mp4"), 100s);
    for (const milliseconds position : {1s, 2s, 3s}) {
        controller.request(position);
        settle();
        frames.answer();
    }
    // There is no settle() after this call, so the cached frame has to be in place when request()
    // returns. 1500 ms falls in bucket 1.
    controller.request(1500ms);
    EXPECT_EQ(controller.frame(), HeldFrames::frameAt(1s));
    EXPECT_EQ(frames.asked, 3);
    // The list runs from least to most recently used: 1, 2, 3 becomes 2, 3, 1 once bucket 1 is
    // shown again.
    EXPECT_EQ(controller.cachedBuckets(), (QList<qint64>{2, 3, 1}));
}

TEST_F(SeekPreviewTest, TheEightyFirstFrameEvictsTheLeastRecentlyUsed) {
    controller.setMedia(QStringLiteral("/v/a.mp4"), 150s);
    for (int bucket = 0; bucket < 81; ++bucket) {
        if (bucket == 80) {
            // Without this use bucket 0 would be the oldest and the one to go. With it the order
            // is 1 to 79, then 0, so bucket 80 pushes out bucket 1.
            controller.request(0ms); // bucket 0 becomes the newest before the 81st
        }
        controller.request(milliseconds(bucket * 1000));
        settle();
        if (!frames.requests.empty()) {
            frames.answer();
        }
    }
    const QList<qint64> buckets = controller.cachedBuckets();
    EXPECT_EQ(buckets.size(), 80);
    EXPECT_FALSE(buckets.contains(1)) << "bucket 1 was the least recently used";
    EXPECT_TRUE(buckets.contains(0));
    EXPECT_EQ(buckets.last(), 80);
}

TEST_F(SeekPreviewTest, ANewVideoDropsTheAnswerForTheOldOne) {
    controller.setMedia(QStringLiteral("/v/a.mp4"), 100s);
    controller.request(5s);
    settle();
    controller.setMedia(QStringLiteral("/v/b.mp4"), 100s);
    // This answers the request made for a.mp4, which was left open when the media changed. Its
    // frame must be neither shown nor cached, as bucket 5 of b.mp4 would otherwise show a picture
    // from a.mp4.
    frames.answer();
    EXPECT_FALSE(controller.hasFrame());
    EXPECT_TRUE(controller.cachedBuckets().isEmpty());
    controller.request(5s);
    settle();
    ASSERT_EQ(frames.requests.size(), 1u);
    EXPECT_EQ(frames.requests.front().path, QStringLiteral("/v/b.mp4"));
}

TEST_F(SeekPreviewTest, AFailedAnswerKeepsThePictureAndAsksAgainNextTime) {
    controller.setMedia(QStringLiteral("/v/a.mp4"), 100s);
    controller.request(1s);
    settle();
    frames.answer();
    controller.request(5s);
    settle();
    // An answer without a frame leaves bucket 5 out of the cache, so the same position asks again
    // below: 1 s, 5 s and 5 s make three requests. TearDown answers the last.
    frames.answer(false);
    EXPECT_EQ(controller.frame(), HeldFrames::frameAt(1s));
    controller.request(5s);
    settle();
    EXPECT_EQ(frames.asked, 3);
}

TEST_F(SeekPreviewTest, DisposingDropsTheAnswerInFlightAndTellsThePlatform) {
    controller.setMedia(QStringLiteral("/v/a.mp4"), 100s);
    QSignalSpy changes(&controller, &SeekPreviewController::frameChanged);
    controller.request(1s);
    settle();
    controller.dispose();
    settle();
    // Counted while the frame request is still open: the release doesn't wait for that answer.
    EXPECT_EQ(frames.released, 1);
    frames.answer();
    EXPECT_FALSE(controller.hasFrame());
    EXPECT_EQ(changes.count(), 0);
}

// ---- the frames channel ----

class FrameServiceTest : public ::testing::Test {
protected:
    // The messenger is set on the class, not on an object, so it outlives a test unless TearDown
    // takes it back.
    void SetUp() override { FrameService::useMessenger(&pair.app()); }
    void TearDown() override {
        // The handler stays with the messenger after this temporary channel is gone. It is removed
        // because the tests' handlers refer to their local variables, which no longer exist here.
        engine::MethodChannel(pair.host(), phone_channels::frames).setMethodCallHandler({});
        FrameService::useMessenger(nullptr);
    }
    engine::LocalMessengerPair pair;
};

TEST_F(FrameServiceTest, WithNobodyAnsweringEveryFrameIsNone) {
    EXPECT_FALSE(testing_support::runTask(FrameService::frameAt(QStringLiteral("/v/a.mp4"), 5s))
                     .has_value());
    // The release must also complete without an error when there is no handler.
    testing_support::runTask(FrameService::release());
}

TEST_F(FrameServiceTest, AskingSendsThePathThePositionAndTheWidth) {
    engine::MethodCall received;
    engine::MethodChannel(pair.host(), phone_channels::frames)
        .setMethodCallHandler([&](engine::MethodCall call, engine::MethodResult result) {
            received = call;
            result.success(engine::EncodableValue(QByteArray("jpeg")));
        });
    const std::optional<QByteArray> frame =
        testing_support::runTask(FrameService::frameAt(QStringLiteral("/v/a.mp4"), 5500ms));
    EXPECT_EQ(frame, QByteArray("jpeg"));
    EXPECT_EQ(received.method, phone_channels::frameAtMethod);
    const engine::EncodableMap* arguments = received.arguments.asMap();
    // Stops the test here, since the lines below dereference the map.
    ASSERT_NE(arguments, nullptr);
    EXPECT_EQ(*arguments->find(phone_channels::framePathArgument)->asString(),
              QStringLiteral("/v/a.mp4"));
    EXPECT_EQ(arguments->find(phone_channels::framePositionArgument)->asInteger(), 5500);
    // The caller gives no width: 320 is added by the service.
    EXPECT_EQ(arguments->find(phone_channels::frameWidthArgument)->asInteger(), 320);
}

TEST_F(FrameServiceTest, AnErrorOrAnAnswerThatIsNotBytesIsNone) {
    int calls = 0;
    engine::MethodChannel(pair.host(), phone_channels::frames)
        .setMethodCallHandler([&](engine::MethodCall, engine::MethodResult result) {
            // The first call gets an error, the second a success holding a string. Both must come
            // back as no frame rather than as an exception.
            if (++calls == 1) {
                result.error(QStringLiteral("busy"));
            } else {
                result.success(engine::EncodableValue(QStringLiteral("not bytes")));
            }
        });
    EXPECT_FALSE(testing_support::runTask(FrameService::frameAt(QStringLiteral("/a"), 0ms)));
    EXPECT_FALSE(testing_support::runTask(FrameService::frameAt(QStringLiteral("/a"), 0ms)));
}

} // namespace
