/*
 * Drives a real HostWindow on the software renderer, with fake shell services behind it and a
 * method channel standing for the application side. Tests set a root source and watch the window
 * appear, the first frame arrive and queued work or forwarded files get delivered. The shutdown
 * tests hold a thumbnail job at a gate in the fake shell and check what happens to the job, the
 * view and the unanswered call.
 */
#include "host/desktop_channel_host.h"
#include "host/host_window.h"
#include "host/platform/forward_payload.h"
#include "host/platform/instance_protocol.h"

#include "engine/desktop_channel_names.h"
#include "engine/local_messenger_pair.h"
#include "engine/method_channel.h"

#include "support/fake_shell_services.h"
#include "support/run_task.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
namespace dc = engine::desktop_channel;

namespace {

const QUrl kRoot(QStringLiteral("qrc:/host_tests/Root.qml"));

class HostWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The offscreen platform has no OpenGL; the software renderer needs none.
        QQuickWindow::setSceneGraphBackend(QStringLiteral("software"));
        // No session bus: the title bar's portal lookup must not start one for the test.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vexalune-test-bus");
    }
    void SetUp() override {
        // Stands in for the application: it records the arguments of each call, whatever its
        // method, and answers success.
        app.setMethodCallHandler([this](engine::MethodCall call, engine::MethodResult result) {
            opened.push_back(call.arguments);
            result.success();
        });
    }
    // The handler captures this fixture and writes to its list, so it is removed before the
    // members are destroyed.
    void TearDown() override { app.setMethodCallHandler({}); }

    // Members are destroyed in reverse order, so the channel and the host go before the messengers
    // they were built on.
    engine::LocalMessengerPair messengers;
    // Shared with the host, so the tests can steer the jobs and read the events even after the
    // host is gone.
    std::shared_ptr<testing_support::FakeShellServices> shell =
        std::make_shared<testing_support::FakeShellServices>();
    std::unique_ptr<HostWindow> host = std::make_unique<HostWindow>(messengers.host(), shell);
    engine::MethodChannel app{messengers.app(), dc::kChannel};
    std::vector<EncodableValue> opened;
};

TEST_F(HostWindowTest, StartsHiddenWithTitleSizeAndBackdrop) {
    QQuickWindow& window = host->window();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.title(), QStringLiteral("Vexalune"));
    EXPECT_EQ(window.minimumSize(), QSize(420, 520));
    EXPECT_EQ(window.geometry().size(), QSize(1280, 760));
    EXPECT_EQ(window.color(), HostWindow::backdropColor());
}

TEST_F(HostWindowTest, ShowsOnceTheRootItemExists) {
    QSignalSpy shown(host.get(), &HostWindow::rootShown);
    host->setRootSource(kRoot);
    EXPECT_TRUE(host->isRootShown());
    EXPECT_TRUE(host->window().isVisible());
    EXPECT_EQ(shown.count(), 1);
}

// Work kept for after the first frame waits for it, runs once, in the order it was given; work
// given later runs at once.
TEST_F(HostWindowTest, WorkAfterTheFirstFrameRunsOnceTheFrameIsOnScreen) {
    std::vector<QString> ran;
    host->afterFirstFrame([&] { ran.push_back(QStringLiteral("first")); });
    host->afterFirstFrame([&] { ran.push_back(QStringLiteral("second")); });
    QSignalSpy framed(host.get(), &HostWindow::firstFrameShown);
    host->setRootSource(kRoot);
    // setRootSource has returned, but no frame has been shown yet, so both pieces of work must
    // still be waiting.
    EXPECT_TRUE(ran.empty()) << "ran before the first frame";
    ASSERT_TRUE(testing_support::waitUntil([&] { return host->isFirstFrameShown(); }));
    EXPECT_EQ(ran, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(framed.count(), 1);
    host->afterFirstFrame([&] { ran.push_back(QStringLiteral("late")); });
    // No event loop ran in between, so the late work was run inside the call itself.
    EXPECT_EQ(ran.size(), 3u);
    // Later frames run nothing again.
    host->window().update();
    QTest::qWait(100);
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_EQ(framed.count(), 1);
}

TEST_F(HostWindowTest, ARootThatCannotBeCreatedStaysHiddenAndIsReported) {
    QSignalSpy failed(host.get(), &HostWindow::rootFailed);
    host->setRootSource(QUrl(QStringLiteral("qrc:/host_tests/Broken.qml")));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(host->window().isVisible());
}

TEST_F(HostWindowTest, ForwardsBeforeTheRootItemAreDeliveredOnceItExists) {
    EXPECT_TRUE(host->handleForwardFrame(instance_protocol::kForwardTag,
                                         buildForwardPayload({QStringLiteral("/early.mkv")})));
    // An unknown tag is refused; its path /x.mkv must also be missing from the list compared
    // below.
    EXPECT_FALSE(host->handleForwardFrame(7, buildForwardPayload({QStringLiteral("/x.mkv")})));
    host->setRootSource(kRoot);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<EncodableValue>{EncodableList{QStringLiteral("/early.mkv")}});
}

TEST_F(HostWindowTest, ShutdownStopsTheWorkersBeforeTheViewGoes) {
    host->setRootSource(kRoot);
    shell->closeGate();
    auto pending = app.invoke(dc::kThumbnail, EncodableMap{{dc::kPath, QStringLiteral("a")}});
    // The job must be running before shutdown, or there would be nothing to stop. The zero wait
    // makes each check return at once.
    ASSERT_TRUE(testing_support::waitUntil([&] { return shell->waitForJobAtGate(0ms); }));
    QObject::connect(&host->window(), &QObject::destroyed,
                     [this] { shell->addEvent(QStringLiteral("view destroyed")); });
    // The running job ends at its stop token; the view must still exist until then.
    EXPECT_TRUE(host->shutdown(QDeadlineTimer(10s)));
    EXPECT_EQ(shell->events(), std::vector<QString>({QStringLiteral("thumbnail ended a"),
                                                     QStringLiteral("view destroyed")}));
    // The job's answer never reaches the caller; the abandoned call ends with an error instead of
    // hanging.
    EXPECT_THROW(testing_support::runTask(std::move(pending)), engine::NoReplyError);
}

TEST_F(HostWindowTest, ShutdownDoesNotWaitForAJobStuckPastTheDeadline) {
    host->setRootSource(kRoot);
    // This job stays at the gate past the stop request, so shutdown gives up after 50 ms and
    // answers false.
    shell->closeGate(/*stubborn=*/true);
    auto pending = app.invoke(dc::kThumbnail, EncodableMap{{dc::kPath, QStringLiteral("a")}});
    ASSERT_TRUE(testing_support::waitUntil([&] { return shell->waitForJobAtGate(0ms); }));
    EXPECT_FALSE(host->shutdown(QDeadlineTimer(50ms)));
    host.reset();
    // The stuck thread still owns the shell it uses; letting it end now touches nothing freed.
    shell->openGate();
    EXPECT_THROW(testing_support::runTask(std::move(pending)), engine::NoReplyError);
}

} // namespace
