/*
 * Checks how launches of one program settle on a single running instance. InstanceGuard.claim()
 * either takes the lock in a shared folder or hands its payload to the holder through a local
 * socket, and InstanceServer listens there, passes each accepted frame to a callback and answers
 * with one byte. The lock has to be claimed before the server listens on the guard's socket path.
 * Client and server often share the test thread, so waiting goes through waitUntil, which keeps
 * the server running meanwhile.
 */
#include "host/platform/forward_frame.h"
#include "host/platform/forward_payload.h"
#include "host/platform/instance_guard.h"
#include "host/platform/instance_protocol.h"
#include "host/platform/instance_server.h"

#include "support/case_name.h"
#include "support/run_task.h"

#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>

using namespace std::chrono_literals;

namespace {

// What the server callback saw last, with a count that tells no frame from an empty one.
struct Received {
    std::uint32_t tag = 0;
    QByteArray payload;
    int frames = 0;
};

// Runs a blocking claim on a thread of its own while this thread serves the socket.
InstanceGuard::Role claimWhileServing(InstanceGuard& guard, const QByteArray& payload,
                                      std::chrono::milliseconds findTimeout) {
    std::atomic<bool> done = false;
    InstanceGuard::Role role = InstanceGuard::Role::Secondary;
    std::thread claimer([&] {
        role = guard.claim(payload, findTimeout);
        done = true;
    });
    testing_support::waitUntil([&] { return done.load(); }, 10s);
    // role is a plain variable: the claimer writes it, and the join makes that write visible
    // before it is returned. The atomic flag only ends the wait above, so a claim that outlasts 10
    // seconds is still waited for here.
    claimer.join();
    return role;
}

class InstanceGuardTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
};

TEST_F(InstanceGuardTest, TheFirstLaunchTakesTheLock) {
    InstanceGuard guard(folder.path());
    EXPECT_EQ(guard.claim({}, 0ms), InstanceGuard::Role::Primary);
    EXPECT_TRUE(guard.holdsLock());
}

TEST_F(InstanceGuardTest, CreatesAMissingRuntimeFolderPrivateToTheUser) {
    const QString runtime = folder.filePath(QStringLiteral("runtime"));
    InstanceGuard guard(runtime);
    ASSERT_EQ(guard.claim({}, 0ms), InstanceGuard::Role::Primary);
    // The mask 0x0077 covers Qt's permission bits for group and others, so an empty result means
    // that only the owner has access.
    EXPECT_EQ(QFile::permissions(runtime) & 0x0077, QFileDevice::Permissions());
}

struct ForwardCase {
    const char* name;
    QByteArray payload;
    InstanceGuard::Role role;
    int frames;
    friend void PrintTo(const ForwardCase& value, std::ostream* out) { *out << value.name; }
};

class Forward : public InstanceGuardTest, public ::testing::WithParamInterface<ForwardCase> {};

// A second launch hands its payload to the running instance's listener and ends. The receiver
// drops a frame over its limit, so the sender refuses it before sending anything.
TEST_P(Forward, ASecondLaunchHandsItsPayloadToTheListenerWithinTheLimit) {
    InstanceGuard first(folder.path());
    ASSERT_EQ(first.claim({}, 0ms), InstanceGuard::Role::Primary);
    Received received;
    InstanceServer server([&](std::uint32_t tag, const QByteArray& payload) {
        // The right side is built from the old count before the assignment, so frames grows by one
        // while tag and payload are replaced.
        received = {tag, payload, received.frames + 1};
        return true;
    });
    ASSERT_TRUE(server.listen(first.socketPath()));

    InstanceGuard second(folder.path());
    EXPECT_EQ(claimWhileServing(second, GetParam().payload, 1s), GetParam().role);
    // When no frame is expected this waits the full 200 ms, which gives one sent by mistake the
    // time to arrive.
    testing_support::waitUntil([&] { return received.frames > 0; }, 200ms);
    EXPECT_EQ(received.frames, GetParam().frames);
    EXPECT_FALSE(second.holdsLock());
    if (received.frames > 0) {
        EXPECT_EQ(received.tag, instance_protocol::kForwardTag);
        EXPECT_EQ(received.payload, GetParam().payload);
    }
}

// The last two cases pin the limit as inclusive: exactly kMaxPayloadBytes is forwarded, while two
// bytes more, one UTF-16 unit, give TooLarge and no frame at the listener.
INSTANTIATE_TEST_SUITE_P(
    Cases, Forward,
    ::testing::Values(
        ForwardCase{"FilesReachTheListener", buildForwardPayload({QStringLiteral("/videos/a.mkv")}),
                    InstanceGuard::Role::Forwarded, 1},
        // A launch without files still brings the running instance forward.
        ForwardCase{"NoFilesStillReachTheListener", {}, InstanceGuard::Role::Forwarded, 1},
        ForwardCase{"AtTheLimitIsSent",
                    QByteArray(qsizetype(instance_protocol::kMaxPayloadBytes), 'a'),
                    InstanceGuard::Role::Forwarded, 1},
        ForwardCase{"OverTheLimitIsRefusedUnsent",
                    QByteArray(qsizetype(instance_protocol::kMaxPayloadBytes) + 2, 'a'),
                    InstanceGuard::Role::TooLarge, 0}),
    testing_support::CaseName{});

TEST_F(InstanceGuardTest, ALockHeldWithoutListenerEndsAsASecondInstance) {
    InstanceGuard first(folder.path());
    ASSERT_EQ(first.claim({}, 0ms), InstanceGuard::Role::Primary);
    InstanceGuard second(folder.path());
    // The lock is taken but nobody listens on the socket, so the claim gives up after its 200 ms
    // and must not report the payload as forwarded.
    EXPECT_EQ(second.claim({}, 200ms), InstanceGuard::Role::Secondary);
    EXPECT_FALSE(second.holdsLock());
}

TEST_F(InstanceGuardTest, TheLockIsTakenOnceItsHolderReleasesIt) {
    // Held by pointer so that reset() runs the destructor, which releases the lock, before the
    // second guard tries.
    auto first = std::make_unique<InstanceGuard>(folder.path());
    ASSERT_EQ(first->claim({}, 0ms), InstanceGuard::Role::Primary);
    first.reset();
    InstanceGuard second(folder.path());
    EXPECT_EQ(second.claim({}, 0ms), InstanceGuard::Role::Primary);
}

TEST_F(InstanceGuardTest, ListeningReplacesASocketFileLeftBehind) {
    InstanceGuard guard(folder.path());
    ASSERT_EQ(guard.claim({}, 0ms), InstanceGuard::Role::Primary);
    // A plain file at the socket path would make binding fail, so listen() has to clear it first.
    QFile leftover(guard.socketPath());
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    InstanceServer server([](std::uint32_t, const QByteArray&) { return true; });
    EXPECT_TRUE(server.listen(guard.socketPath()));
}

// Gives each test a claimed guard with a listening server and a client that can send arbitrary
// bytes, including frames that the guard itself would not produce. The members depend on their
// order: the guard needs the inherited folder, and the server's callback uses the frame count
// declared before it.
class InstanceServerTest : public InstanceGuardTest {
protected:
    void SetUp() override {
        ASSERT_EQ(guard.claim({}, 0ms), InstanceGuard::Role::Primary);
        ASSERT_TRUE(server.listen(guard.socketPath()));
    }

    // Sends raw bytes and returns what the server answered before closing.
    QByteArray exchange(const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(guard.socketPath());
        EXPECT_TRUE(socket.waitForConnected(1000));
        socket.write(bytes);
        socket.flush();
        QByteArray answer;
        // Answers are collected until the server closes the connection. An empty result therefore
        // means that it closed without an answer, or that 5 seconds passed.
        testing_support::waitUntil(
            [&] {
                answer += socket.readAll();
                return socket.state() == QLocalSocket::UnconnectedState;
            },
            5s);
        return answer;
    }

    InstanceGuard guard{folder.path()};
    int frames = 0;
    InstanceServer server{[this](std::uint32_t tag, const QByteArray&) {
        // Counted before the tag is judged, so a declined frame still shows up in frames; the
        // return value decides which answer byte the sender gets.
        ++frames;
        return tag == instance_protocol::kForwardTag;
    }};
};

TEST_F(InstanceServerTest, AcknowledgesATakenFrame) {
    EXPECT_EQ(exchange(encodeForwardFrame(instance_protocol::kForwardTag, {})),
              QByteArray(1, instance_protocol::kAckTaken));
    EXPECT_EQ(frames, 1);
}

TEST_F(InstanceServerTest, TellsTheSenderAFrameWithAnotherTagWasNotTaken) {
    EXPECT_EQ(exchange(encodeForwardFrame(0x12345678, {})),
              QByteArray(1, instance_protocol::kAckNotTaken));
    // The frame did reach the callback, which sets this apart from a frame refused for its size,
    // where the count stays at 0.
    EXPECT_EQ(frames, 1);
}

TEST_F(InstanceServerTest, DropsAFrameOverTheSizeLimitUnread) {
    QByteArray header = encodeForwardFrame(instance_protocol::kForwardTag, {});
    // Bytes 4 to 7 are the announced size, so the server can refuse from the header alone: the
    // callback does not run and no answer byte is sent.
    header[4] = header[5] = header[6] = header[7] = char(0xff);
    EXPECT_TRUE(exchange(header + QByteArray(64, 'x')).isEmpty());
    EXPECT_EQ(frames, 0);
}

TEST_F(InstanceServerTest, ServesTheNextConnectionAfterARefusedOne) {
    QByteArray header = encodeForwardFrame(instance_protocol::kForwardTag, {});
    // Changes only the last byte of the size field, so the first connection announces a payload
    // that it does not send.
    header[7] = char(0x7f);
    exchange(header);
    EXPECT_EQ(exchange(encodeForwardFrame(instance_protocol::kForwardTag, "a\0b\0")),
              QByteArray(1, instance_protocol::kAckTaken));
    // Only the second connection delivered a frame, and the refused one left no state behind that
    // would spoil it.
    EXPECT_EQ(frames, 1);
}

} // namespace
