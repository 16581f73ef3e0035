#include "host/platform/file_manager_reveal.h"

#include "support/private_bus.h"
#include "support/run_task.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A file manager on a private bus that records what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

class FileManagerRevealTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = folder.filePath(QStringLiteral("clip #1.mkv"));
        QFile created(file);
        ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    }

    QTemporaryDir folder;
    QString file;
    QList<QUrl> opened;
    FileManagerReveal::FolderOpener recordOpened = [this](const QUrl& url) { opened.append(url); };
};

TEST_F(FileManagerRevealTest, WithoutABusOpensTheFolderOfTheFile) {
    FileManagerReveal reveal(QDBusConnection(QStringLiteral("absent")), recordOpened);
    reveal.reveal(file);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
}

TEST_F(FileManagerRevealTest, APathWhereNothingIsDoesNothing) {
    FileManagerReveal reveal(QDBusConnection(QStringLiteral("absent")), recordOpened);
    reveal.reveal(folder.filePath(QStringLiteral("missing.mkv")));
    reveal.reveal(QStringLiteral("relative.mkv"));
    reveal.reveal(QString());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(FileManagerRevealTest, AsksTheFileManagerToShowTheFileSelected) {
    testing_support::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fm"));
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("client"));
    FakeFileManager manager;
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    {
        FileManagerReveal reveal(client, recordOpened);
        reveal.reveal(file);
        EXPECT_TRUE(testing_support::waitUntil([&] { return !manager.shown.isEmpty(); }, 5s));
    }
    EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(opened.isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("fm"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

TEST_F(FileManagerRevealTest, ABusWithoutFileManagerFallsBackToTheFolder) {
    testing_support::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("lonely"));
    {
        FileManagerReveal reveal(client, recordOpened);
        reveal.reveal(file);
        EXPECT_TRUE(testing_support::waitUntil([&] { return !opened.isEmpty(); }, 5s));
    }
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
    QDBusConnection::disconnectFromBus(QStringLiteral("lonely"));
}

} // namespace

#include "file_manager_reveal_test.moc"
