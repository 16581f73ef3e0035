/*
 * Checks how a file is shown to the user: its path is looked up on another thread, a file manager
 * on the D-Bus is asked to select it, and if none answers the file's folder is opened instead. The
 * outcome comes back later through a callback, so the tests wait for it before they compare
 * anything. The folder opener, the lookup and the bus are all handed in, which lets the tests
 * record, delay or leave out a step without touching the desktop session.
 */
#include "host/platform/file_manager_reveal.h"

#include "support/private_bus.h"
#include "support/run_task.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A file manager on a private bus that records what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public Q_SLOTS:
    // The slot's name and argument types form the D-Bus method that callers address, a string list
    // and a string, so neither may change.
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        // Appending instead of assigning makes a second request visible as extra entries.
        shown += uris;
    }
};

class FileManagerRevealTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The space and the # are there for the URL: unencoded, the # would start a fragment and
        // cut the name off.
        file = folder.filePath(QStringLiteral("clip #1.mkv"));
        QFile created(file);
        ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    }

    QTemporaryDir folder;
    QString file;
    QList<QUrl> opened;
    // Read when the opener is called, so a test can change it after the fixture is built.
    bool folderOpens = true;
    // Stands in for the desktop's opener: it notes the URL and answers with folderOpens.
    FileManagerReveal::FolderOpener recordOpened = [this](const QUrl& url) {
        opened.append(url);
        return folderOpens;
    };
    // What the reveal told its caller, once it did.
    std::optional<bool> shown;
    FileManagerReveal::Done recordShown = [this](bool value) { shown = value; };
};

TEST_F(FileManagerRevealTest, WithoutABusOpensTheFolderOfTheFile) {
    // No connection of this name was ever made, so QtDBus gives a disconnected one and the request
    // cannot reach a file manager.
    FileManagerReveal reveal(QDBusConnection(QStringLiteral("absent")), recordOpened);
    reveal.reveal(file, recordShown);
    EXPECT_TRUE(testing_support::waitUntil([&] { return shown.has_value(); }));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
    EXPECT_EQ(shown, true);
}

TEST_F(FileManagerRevealTest, AFolderThatWillNotOpenIsToldToTheCaller) {
    folderOpens = false;
    FileManagerReveal reveal(QDBusConnection(QStringLiteral("absent")), recordOpened);
    reveal.reveal(file, recordShown);
    EXPECT_TRUE(testing_support::waitUntil([&] { return shown.has_value(); }));
    // The folder was tried once; the false below is the opener's own answer passed on.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(shown, false);
}

TEST_F(FileManagerRevealTest, APathWhereNothingIsShowsNothingAndSaysSo) {
    FileManagerReveal reveal(QDBusConnection(QStringLiteral("absent")), recordOpened);
    QList<bool> answers;
    // A missing file, a relative path and an empty one. Each request has to be answered, or a
    // caller would wait forever, and none may open a folder.
    for (const QString& path : {folder.filePath(QStringLiteral("missing.mkv")),
                                QStringLiteral("relative.mkv"), QString()}) {
        reveal.reveal(path, [&](bool value) { answers.append(value); });
    }
    EXPECT_TRUE(testing_support::waitUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers, QList<bool>({false, false, false}));
    EXPECT_TRUE(opened.isEmpty());
}

// The disk is looked at off the UI thread, so a path on a hung mount never freezes the window:
// reveal returns while the lookup still waits, and what it finds is shown afterwards.
TEST_F(FileManagerRevealTest, TheFileIsLookedUpOffTheUiThread) {
    // Guards release and lookedUpOn, which the lookup thread and the test both use.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::thread::id lookedUpOn;
    const FileManagerReveal::Locator hungMount = [&](const QString& path) {
        std::unique_lock lock(mutex);
        lookedUpOn = std::this_thread::get_id();
        // The predicate covers a wake-up without cause and a release that comes before the wait.
        // The five-second limit lets the lookup end even if the test never releases it.
        released.wait_for(lock, 5s, [&] { return release; });
        return FileManagerReveal::locate(path);
    };
    FileManagerReveal reveal(QDBusConnection(QStringLiteral("absent")), recordOpened, nullptr,
                             hungMount);
    reveal.reveal(file);
    // The condition never holds, so this waits out the full 100 ms: time for the lookup to start
    // and for a folder opened too early to show up.
    testing_support::waitUntil([] { return false; }, 100ms);
    EXPECT_TRUE(opened.isEmpty());
    {
        // The lock has to be given up before the lookup can go on, hence the small block around
        // it.
        const std::lock_guard lock(mutex);
        EXPECT_NE(lookedUpOn, std::this_thread::get_id());
        release = true;
    }
    released.notify_all();
    EXPECT_TRUE(testing_support::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
}

TEST_F(FileManagerRevealTest, ALookupEndingAfterTheRevealIsGoneShowsNothing) {
    // Both flags are declared outside the block below, because the lookup still uses them after
    // the reveal is destroyed.
    std::atomic<bool> release = false;
    std::atomic<bool> done = false;
    {
        FileManagerReveal reveal(QDBusConnection(QStringLiteral("absent")), recordOpened, nullptr,
                                 [&](const QString& path) {
                                     while (!release) {
                                         std::this_thread::sleep_for(1ms);
                                     }
                                     auto found = FileManagerReveal::locate(path);
                                     done = true;
                                     return found;
                                 });
        reveal.reveal(file);
    }
    // Released only after the reveal's destructor has run. A destructor that waited for the lookup
    // would never return here.
    release = true;
    EXPECT_TRUE(testing_support::waitUntil([&] { return done.load(); }));
    // The lookup sets done just before it returns, so its result could still be on the way; the
    // extra 100 ms give it time to arrive.
    testing_support::waitUntil([] { return false; }, 100ms);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(FileManagerRevealTest, AsksTheFileManagerToShowTheFileSelected) {
    testing_support::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    // Two connections to the same private bus play the two sides: one offers the file manager, the
    // other asks it.
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fm"));
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("client"));
    FakeFileManager manager;
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    // The request goes to this object path under the service name above; exporting the slots is
    // what makes ShowItems callable from the bus.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    {
        FileManagerReveal reveal(client, recordOpened);
        reveal.reveal(file, recordShown);
        EXPECT_TRUE(testing_support::waitUntil([&] { return shown.has_value(); }, 5s));
    }
    // One entry, fully encoded: the name ends in clip%20%231.mkv. The folder must stay unopened,
    // or the user would get two windows.
    EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(shown, true);
    // The connections are closed by name while the bus still runs; it is declared first and so
    // destroyed last.
    QDBusConnection::disconnectFromBus(QStringLiteral("fm"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

TEST_F(FileManagerRevealTest, ABusWithoutFileManagerFallsBackToTheFolder) {
    testing_support::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    // The bus works but nobody owns the file manager's name on it, so the fallback has to start
    // from a failed request and not from a missing connection.
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("lonely"));
    {
        FileManagerReveal reveal(client, recordOpened);
        reveal.reveal(file, recordShown);
        EXPECT_TRUE(testing_support::waitUntil([&] { return shown.has_value(); }, 5s));
    }
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
    EXPECT_EQ(shown, true);
    QDBusConnection::disconnectFromBus(QStringLiteral("lonely"));
}

} // namespace

#include "file_manager_reveal_test.moc"
