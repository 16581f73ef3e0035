// The Wi-Fi transfer screen: its state over a real upload server on loopback (curl uploads, the
// bad-request stop, "Try again"), the wake lock on a private bus with our own screen saver, the
// supported and offline roads, and the page pushed through the navigator, whose route result
// tells the network tab whether to reload the library.

#include "app/look/snackbars.h"
#include "app/network/wifi_transfer_screen_state.h"
#include "app/platform/wake_lock.h"
#include "app/shell/navigator.h"
#include "support/fake_screen_saver.h"
#include "support/find_item.h"
#include "support/private_bus.h"
#include "support/qml_view_helpers.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Qt::StringLiterals;
using testing_support::findItem;
using testing_support::runTask;
using testing_support::waitUntil;

// curl's status for the URL with the arguments; 0 when nothing answered.
int curlStatus(const QString& url, QStringList arguments = {}) {
    // The body is thrown away and the status is the only thing printed, so standard output parses
    // straight to a number; curl prints 000 without an answer. Its own limit of 10 seconds runs
    // out before the 20 second wait. That wait blocks this thread's event loop, so the server has
    // to answer from a thread of its own, and what it reports back is seen only in a later
    // waitUntil.
    arguments << u"-s"_s << u"--max-time"_s << u"10"_s << u"-o"_s << u"/dev/null"_s << u"-w"_s
              << u"%{http_code}"_s << url;
    QProcess process;
    process.start(u"curl"_s, arguments);
    process.waitForFinished(20000);
    return process.readAllStandardOutput().toInt();
}

// The environment of a screen over a real server on loopback (or none, or an address it cannot
// bind), storing into a temporary folder, with the wake lock on a private bus.
class WifiTransferScreen : public testing::Test {
protected:
    // The rendering backend has to be chosen before the first window exists, hence once per suite.
    // WifiTransferPage inherits this.
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_FALSE(bus_.address().isEmpty());
        // The saver and the lock get separate connections to the private bus, one as the service
        // and one as its client. The saver is registered first, so it is there when the lock makes
        // its calls.
        saverConnection_ = QDBusConnection::connectToBus(bus_.address(), u"saver"_s);
        ASSERT_TRUE(saverConnection_.registerService(u"org.freedesktop.ScreenSaver"_s));
        ASSERT_TRUE(saverConnection_.registerObject(u"/org/freedesktop/ScreenSaver"_s, &saver_,
                                                    QDBusConnection::ExportAllSlots));
        wakeLock_ =
            std::make_unique<WakeLock>(QDBusConnection::connectToBus(bus_.address(), u"screen"_s));
        // Comes last because the environment takes the raw pointer to the wake lock made just
        // above.
        setEnvironment();
    }

    void TearDown() override {
        // The state goes first: its end stops the server and releases the lock, and both still
        // need the bus and the objects behind the environment.
        state_.reset();
        // The lock's release travels over the bus; its answer must be back before the lock goes.
        waitUntil([&] { return saver_.held.isEmpty(); });
        // The saver has recorded the release by now, but its reply may still be on the way, so the
        // event loop runs a little longer.
        QTest::qWait(50);
        // The environment's functions capture this fixture and it holds a raw pointer to the lock,
        // so it is dropped before the lock.
        WifiTransferScreenState::setEnvironmentForTesting({});
        wakeLock_.reset();
        QDBusConnection::disconnectFromBus(u"saver"_s);
        QDBusConnection::disconnectFromBus(u"screen"_s);
        // The storage root is static and would otherwise carry over into the next test.
        WifiTransferServer::setStorageRoot({});
    }

    void setEnvironment() {
        WifiTransferScreenEnvironment environment;
        // These functions read the fixture's members when called, so a test can change supported_,
        // storageRoot_ or lanAddress_ after SetUp. The captures of a coroutine lambda live in the
        // lambda and not in the coroutine, so the environment must outlast a running call.
        environment.supported = [this]() -> QCoro::Task<bool> { co_return supported_; };
        environment.storageRoot = [this]() -> QCoro::Task<std::optional<QString>> {
            co_return storageRoot_;
        };
        environment.scanFile = [this](const QString& path) { scanned_.append(path); };
        // Stands between the screen and the real server: it notes what the screen asked for, then
        // builds a server that stores into dir_, so uploads stay out of the user's media folders.
        environment.makeServer = [this](WifiTransferServer::DirectoryFor directoryFor,
                                        std::function<void(const QString&)> onReceived,
                                        std::function<void()> onStopped) {
            ++serversMade_;
            // The screen's own folder chooser is compared here, for one audio and one video name,
            // because the server below gets a different one.
            chooserIsPublic_ =
                directoryFor(u"a.mp3"_s) == WifiTransferServer::publicDirectoryFor(u"a.mp3"_s) &&
                directoryFor(u"a.mkv"_s) == WifiTransferServer::publicDirectoryFor(u"a.mkv"_s);
            auto server = std::make_unique<WifiTransferServer>(
                [root = dir_.path()](const QString&) { return root; }, std::move(onReceived),
                std::move(onStopped));
            // The address is asked for through the fixture, so a later start sees a changed
            // lanAddress_.
            server->setLanAddressForTesting([this] { return lanAddress_; });
            return server;
        };
        environment.wakeLock = wakeLock_.get();
        WifiTransferScreenState::setEnvironmentForTesting(std::move(environment));
    }

    // A state, once its first start is shown.
    WifiTransferScreenState& open() {
        // Constructing the state begins the first start, and busy() stays true until it is
        // decided. A state from an earlier open() is destroyed only after the new one has been
        // built. The check is an EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        state_ = std::make_unique<WifiTransferScreenState>();
        EXPECT_TRUE(waitUntil([&] { return !state_->busy(); }));
        return *state_;
    }
    // Both ends must agree: the lock believes it is held and the saver counts exactly one hold, so
    // a doubled request fails too.
    bool lockHeld() {
        // The screen saver's answer travels over the bus.
        return waitUntil([&] { return wakeLock_->held() && saver_.held.size() == 1; });
    }
    bool lockFree() {
        return waitUntil([&] { return !wakeLock_->held() && saver_.held.isEmpty(); });
    }
    // The name goes into the URL unencoded, so it must consist of characters a query may hold. The
    // returned path is right only if the server keeps the name as given, meaning it is free in
    // dir_ and has a lower-case extension.
    QString upload(const QString& name, const QByteArray& bytes) {
        const QString source = sources_.filePath(u"upload.bin"_s);
        QFile file(source);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closed before curl starts, so that all bytes are in the file curl reads.
        file.close();
        EXPECT_EQ(curlStatus(state_->address() + u"upload?name="_s + name, {u"-T"_s, source}), 200);
        return dir_.filePath(name);
    }
    QString root() const {
        const QString address = state_->address();
        return address.left(address.indexOf(u'/', 7));
    }

    QTemporaryDir dir_;
    // Kept apart from dir_, so the files to send do not mix with the files received.
    QTemporaryDir sources_;
    testing_support::PrivateBus bus_;
    // QDBusConnection has no default constructor; SetUp replaces this placeholder with the saver's
    // connection.
    QDBusConnection saverConnection_{u"unused"_s};
    testing_support::FakeScreenSaver saver_;
    std::unique_ptr<WakeLock> wakeLock_;
    bool supported_ = true;
    std::optional<QString> storageRoot_;
    std::optional<QString> lanAddress_ = u"127.0.0.1"_s;
    QStringList scanned_;
    int serversMade_ = 0;
    bool chooserIsPublic_ = false;
    std::unique_ptr<WifiTransferScreenState> state_;
};

TEST(WifiTransferSupport, APhoneReceivesFromAndroid11On) {
    // Level 0 must not pass as supported, and 29 and 30 pin the boundary: API level 30 is Android
    // 11.
    EXPECT_FALSE(WifiTransferScreenState::supportedAtSdkLevel(0));
    EXPECT_FALSE(WifiTransferScreenState::supportedAtSdkLevel(29));
    EXPECT_TRUE(WifiTransferScreenState::supportedAtSdkLevel(30));
    EXPECT_TRUE(WifiTransferScreenState::supportedAtSdkLevel(34));
}

TEST_F(WifiTransferScreen, UnsupportedStartsNoServerAndHoldsNoLock) {
    supported_ = false;
    WifiTransferScreenState& state = open();
    EXPECT_EQ(state.view(), u"unsupported"_s);
    EXPECT_EQ(serversMade_, 0);
    EXPECT_FALSE(state.receivedAny());
    // A call that should not happen cannot be waited for, so a stray one gets 100 ms to cross the
    // bus before the record is checked.
    QTest::qWait(100);
    EXPECT_TRUE(saver_.calls.isEmpty());
}

TEST_F(WifiTransferScreen, RunningShowsThePageAddressAndHoldsTheLock) {
    storageRoot_ = u"/storage/emulated/0"_s;
    WifiTransferScreenState& state = open();
    ASSERT_EQ(state.view(), u"running"_s);
    EXPECT_TRUE(state.address().startsWith(u"http://127.0.0.1:"_s));
    EXPECT_TRUE(state.address().endsWith(u'/'));
    EXPECT_EQ(curlStatus(state.address()), 200);
    EXPECT_TRUE(lockHeld());
    // Although uploads land in the temporary folder here, the screen itself asked for the public
    // media folders.
    EXPECT_TRUE(chooserIsPublic_);
    EXPECT_EQ(WifiTransferServer::storageRoot(), u"/storage/emulated/0"_s);

    QStringList said;
    // Destroyed before said, which the slot captures by reference, so the connection is gone
    // before the list is.
    QObject receiver;
    QObject::connect(&Snackbars::instance(), &Snackbars::message, &receiver,
                     [&](const QString& text) { said.append(text); });
    state.copyLink();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), state.address());
    EXPECT_EQ(said, QStringList{u"Link copied"_s});
}

TEST_F(WifiTransferScreen, AnEmptyStorageRootAnswerLeavesTheRootAsItWas) {
    WifiTransferServer::setStorageRoot(u"/sdcard"_s);
    // An empty string is an answer, unlike nullopt, but it names no folder, so it must not replace
    // the root set above.
    storageRoot_ = u""_s;
    open();
    EXPECT_EQ(WifiTransferServer::storageRoot(), u"/sdcard"_s);
}

TEST_F(WifiTransferScreen, ReceivedFilesAreListedNewestFirstAndScanned) {
    WifiTransferScreenState& state = open();
    ASSERT_EQ(state.view(), u"running"_s);
    const QString first = upload(u"first.mp3"_s, QByteArray(2048, 'a'));
    // 2 KiB and 3 MiB are far enough apart that their size texts cannot coincide.
    const QString second = upload(u"second.mkv"_s, QByteArray(3 * 1024 * 1024, 'b'));
    ASSERT_TRUE(waitUntil([&] { return state.received().size() == 2; }));

    const QVariantMap top = state.received().at(0).toMap();
    const QVariantMap below = state.received().at(1).toMap();
    EXPECT_EQ(top.value(u"name"_s).toString(), u"second.mkv"_s);
    EXPECT_EQ(top.value(u"path"_s).toString(), second);
    EXPECT_EQ(below.value(u"name"_s).toString(), u"first.mp3"_s);
    EXPECT_FALSE(top.value(u"size"_s).toString().isEmpty());
    EXPECT_NE(top.value(u"size"_s), below.value(u"size"_s));
    // The scanner gets the files in the order of arrival, the reverse of the list on the screen.
    EXPECT_EQ(scanned_, (QStringList{first, second}));
    EXPECT_TRUE(state.receivedAny());
}

TEST_F(WifiTransferScreen, TheServersSelfStopShowsStoppedAndTryAgainGivesANewAddress) {
    WifiTransferScreenState& state = open();
    ASSERT_EQ(state.view(), u"running"_s);
    ASSERT_TRUE(lockHeld());
    const QString first = state.address();
    // The thirtieth request with a wrong first path segment makes the server stop itself. The
    // screen learns of it only once waitUntil runs the event loop.
    for (int i = 0; i < 30; ++i) {
        curlStatus(root() + u"/wrong"_s + QString::number(i));
    }
    ASSERT_TRUE(waitUntil([&] { return state.view() == u"stopped"_s; }));
    EXPECT_TRUE(state.address().isEmpty());
    EXPECT_TRUE(lockFree());
    // Status 0 means no listener is left at the old address, rather than one that refuses it.
    EXPECT_EQ(curlStatus(first), 0);

    runTask(state.start()); // "Try again"
    ASSERT_EQ(state.view(), u"running"_s);
    EXPECT_NE(state.address(), first);
    EXPECT_EQ(curlStatus(state.address()), 200);
    EXPECT_TRUE(lockHeld());
    EXPECT_EQ(serversMade_, 1); // the same server, started anew
}

TEST_F(WifiTransferScreen, WithoutALanAddressOrAListenerItIsOfflineAndHoldsNoLock) {
    // Two ways to end up offline: no LAN address at all, and an address that does not belong to
    // this machine, where binding fails.
    for (const std::optional<QString>& address :
         {std::optional<QString>(), std::optional<QString>(u"192.0.2.1"_s)}) {
        lanAddress_ = address;
        WifiTransferScreenState& state = open();
        EXPECT_EQ(state.view(), u"offline"_s);
        EXPECT_TRUE(state.address().isEmpty());
        QTest::qWait(100);
        EXPECT_TRUE(saver_.calls.isEmpty());
    }
    // Once connected, "Try again" starts.
    lanAddress_ = u"127.0.0.1"_s;
    // Works on the state left by the second round of the loop: the same screen recovers without
    // being opened again.
    runTask(state_->start());
    EXPECT_EQ(state_->view(), u"running"_s);
}

TEST_F(WifiTransferScreen, ClosingTheScreenStopsTheServerAndReleasesTheLock) {
    WifiTransferScreenState& state = open();
    ASSERT_TRUE(lockHeld());
    // Copied while the state still exists, for the check after it is gone.
    const QString address = state.address();
    state_.reset();
    EXPECT_TRUE(lockFree());
    EXPECT_TRUE(waitUntil([&] { return curlStatus(address) == 0; }));
}

// ---- the page through the navigator ----

class WifiTransferPage : public WifiTransferScreen {
protected:
    // The QML tree goes before the base TearDown, because the page in it owns the screen state
    // that uses the server and the lock. Within it the items go first, then the window, and last
    // the engine they were created with.
    void TearDown() override {
        EXPECT_EQ(qmlWarnings_, QStringList());
        root_.reset();
        window_.reset();
        engine_.reset();
        QTest::qWait(50);
        WifiTransferScreen::TearDown();
    }

    void show() {
        engine_ = std::make_unique<QQmlEngine>();
        engine_->addImportPath(u"qrc:/"_s);
        testing_support::collectWarnings(engine_.get(), qmlWarnings_);
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(800, 600);
        QQmlComponent component(engine_.get());
        // The empty initial item gives the stack something to return to when the page is popped.
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Vexalune\n"
                          "Item {\n"
                          "  StackView { id: stack; anchors.fill: parent; initialItem: Item {} }\n"
                          "  NavigatorHost { stack: stack }\n"
                          "}",
                          QUrl());
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        root_.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_NE(root_, nullptr);
        // Sets the visual parent only; root_ remains the owner and deletes the item.
        root_->setParentItem(window_->contentItem());
        root_->setSize(QSizeF(800, 600));
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Pushes the page; its result lands in result_ when it closes.
    void push() {
        // The fixture is passed as a parameter instead of being captured: parameters are copied
        // into the coroutine, while captures would die with this temporary lambda at the first
        // suspension. pushing_ holds the task while the page is open.
        pushing_ = [](WifiTransferPage* test) -> QCoro::Task<void> {
            test->result_ = co_await Navigator::instance().push(u"WifiTransferScreen"_s);
        }(this);
        ASSERT_TRUE(waitUntil([&] { return page() != nullptr; }));
    }
    QQuickItem* find(const QString& name) const { return findItem(window_->contentItem(), name); }
    // The page is found as the parent of its back button, so this relies on the button being a
    // direct child of the page. It gives null while no page is shown.
    QQuickItem* page() const {
        QQuickItem* back = find(u"wifiTransferBack"_s);
        return back ? back->parentItem() : nullptr;
    }
    WifiTransferScreenState* pageState() const {
        return page() ? page()->property("screenState").value<WifiTransferScreenState*>() : nullptr;
    }
    // Waits for the item to exist and be visible, since an item for another state may be present
    // but hidden.
    bool showing(const QString& name) {
        return waitUntil([&] {
            QQuickItem* item = find(name);
            return item != nullptr && item->isVisible();
        });
    }

    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQuickItem> root_;
    std::optional<QCoro::Task<void>> pushing_;
    // Empty until the page has closed, so an open page differs from one that closed with false.
    std::optional<QVariant> result_;
    QStringList qmlWarnings_;
};

TEST_F(WifiTransferPage, GoingBackWithNothingReceivedTellsTheTabNotToReload) {
    supported_ = false;
    show();
    push();
    // Wait for the decided state before going back, so the result belongs to a finished start.
    EXPECT_TRUE(showing(u"wifiTransferUnsupported"_s));
    Navigator::instance().pop();
    ASSERT_TRUE(waitUntil([&] { return result_.has_value(); }));
    EXPECT_EQ(result_->toBool(), false);
}

TEST_F(WifiTransferPage, GoingBackAfterAFileArrivedTellsTheTabToReload) {
    show();
    push();
    ASSERT_TRUE(showing(u"wifiTransferRunning"_s));
    // This state was created by the page, not by open(), so state_ stays empty and the helper
    // upload(), which reads state_, cannot be used.
    WifiTransferScreenState* state = pageState();
    ASSERT_NE(state, nullptr);
    QTemporaryDir sources;
    const QString source = sources.filePath(u"song.mp3"_s);
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'x'));
    file.close();
    ASSERT_EQ(curlStatus(state->address() + u"upload?name=song.mp3"_s, {u"-T"_s, source}), 200);
    // The heading appearing shows that the received file has reached the page, which has to happen
    // before the pop for the result to be true.
    ASSERT_TRUE(showing(u"wifiTransferReceivedHeading"_s));
    EXPECT_EQ(find(u"wifiTransferReceivedHeading"_s)->property("text").toString(),
              u"Received (1)"_s);

    Navigator::instance().pop();
    ASSERT_TRUE(waitUntil([&] { return result_.has_value(); }));
    EXPECT_EQ(result_->toBool(), true);
    // Closing the page alone ends its state and gives the lock back.
    EXPECT_TRUE(lockFree());
}

} // namespace
