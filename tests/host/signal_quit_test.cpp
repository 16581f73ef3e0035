// The real program playing a file, ended with SIGTERM as a session's logout ends it: it quits
// through its orderly end (exit code 0), and the position it saves is where the video was when
// the signal came, not the last periodic write (up to five seconds before).
#include "app/models/play_item.h"
#include "app/network/stream_progress_store.h"
#include "app/platform/preferences.h"

#include "support/player_media_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <signal.h>

namespace {

using testing_support::PlayerMediaFixtures;

// Lets the event loop run for the time given.
void pause(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// The program's preferences file under its configuration folder, once SQLite has written it.
QString findPreferences(const QString& config) {
    QDirIterator files(config, {QStringLiteral("preferences.sqlite3")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) &&
            file.read(16) == QByteArray("SQLite format 3\0", 16)) {
            return path;
        }
    }
    return {};
}

class SignalQuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        const QString runtime = home.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("Videos"))));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_VIDEOS_DIR"), home.filePath(QStringLiteral("Videos")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("VEXALUNE_MPV_AO"), QStringLiteral("null"));
        // Under the sanitizers: waits still pending at the quit keep their coroutine frames,
        // which the leak check would turn into a failed exit; this test is about the position.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan.isEmpty()
                                                       ? QStringLiteral("detect_leaks=0")
                                                       : asan + QStringLiteral(":detect_leaks=0"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
    }
    void TearDown() override {
        store.reset();
        Preferences::setInstance(nullptr);
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    QString config() const { return home.filePath(QStringLiteral("config")); }

    // The saved position of the address, read through a connection of the test's own.
    std::optional<StreamProgress> saved(const QString& address) {
        if (!store) {
            const QString path = findPreferences(config());
            if (path.isEmpty()) {
                return std::nullopt;
            }
            store = Preferences::open(path);
            Preferences::setInstance(store.get());
        }
        return StreamProgressStore::progressFor(address);
    }

    QTemporaryDir home;
    QProcess program;
    std::unique_ptr<Preferences> store;
};

TEST_F(SignalQuitTest, TermSavesThePositionOfThatMoment) {
    const QString clip = PlayerMediaFixtures::instance().clip(30);
    ASSERT_FALSE(clip.isEmpty());
    const QString address = PlayItem::network(QUrl::fromLocalFile(clip)).id();

    program.start(QStringLiteral(VEXALUNE_PROGRAM), {clip});
    ASSERT_TRUE(program.waitForStarted(10000));

    // The first periodic write tells where the video was at a known moment; a later one moves
    // that moment on.
    QElapsedTimer clock;
    clock.start();
    std::optional<StreamProgress> last;
    qint64 lastSeenAt = 0;
    while (!last && clock.elapsed() < 90000 && program.state() == QProcess::Running) {
        last = saved(address);
        lastSeenAt = clock.elapsed();
        pause(25);
    }
    ASSERT_TRUE(last.has_value()) << "no progress was written; the log:\n"
                                  << program.readAll().toStdString();
    const qint64 killAt = lastSeenAt + 3000;
    while (clock.elapsed() < killAt) {
        const std::optional<StreamProgress> now = saved(address);
        if (now && now != last) {
            last = now;
            lastSeenAt = clock.elapsed();
        }
        pause(25);
    }
    const qint64 expected = last->positionMs + (clock.elapsed() - lastSeenAt);
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    const bool ended = program.waitForFinished(30000);
    const std::string log = program.readAll().toStdString();
    ASSERT_TRUE(ended) << log;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << log;
    EXPECT_EQ(program.exitCode(), 0) << log;

    const std::optional<StreamProgress> atQuit = saved(address);
    ASSERT_TRUE(atQuit.has_value());
    EXPECT_NEAR(static_cast<double>(atQuit->positionMs), static_cast<double>(expected), 1000.0)
        << "the last periodic write said " << last->positionMs << " ms";
}

} // namespace
