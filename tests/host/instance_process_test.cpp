/*
 * Runs the host program as separate processes and checks how they find each other, forward files,
 * recover from a killed instance and report failures. A peer prints tagged JSON lines, which a
 * test reads by tag, in the order in which they are printed. The fixture gives the peers of one
 * test a common runtime folder, so the first one becomes the running instance and later ones hand
 * their files to it and end. A test therefore waits for the "ready" line before it starts another
 * peer.
 */
#include "host/platform/instance_protocol.h"

#include "support/case_name.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using namespace std::chrono_literals;

namespace {

// One run of the host program with the stand-in application (instance_peer.cpp).
class Peer {
public:
    // By default the peer's error output goes to the test's own; a test that wants to read it must
    // ask for separate channels.
    Peer(const QProcessEnvironment& environment, const QString& workingDir,
         const QStringList& arguments,
         QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(workingDir);
        process.setProcessChannelMode(channels);
        process.start(QStringLiteral(VEXALUNE_INSTANCE_PEER), arguments);
    }
    ~Peer() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // The next output line starting with the tag, parsed; nullopt when none came in time.
    std::optional<QStringList> nextLine(const char* tag) {
        // The space makes the whole tag match, not just the start of a longer one.
        const QByteArray prefix = QByteArray(tag) + ' ';
        std::optional<QStringList> found;
        testing_support::waitUntil(
            [&] {
                // Lines with other tags are read and dropped, so calls must ask for tags in the
                // order in which they are printed.
                while (process.canReadLine()) {
                    const QByteArray line = process.readLine().trimmed();
                    if (line.startsWith(prefix)) {
                        QStringList list;
                        for (const QJsonValue& value :
                             QJsonDocument::fromJson(line.mid(prefix.size())).array()) {
                            list.append(value.toString());
                        }
                        found = list;
                        return true;
                    }
                }
                // An ended peer prints nothing more, so the wait stops early and found stays
                // empty.
                return process.state() == QProcess::NotRunning;
            },
            20s);
        return found;
    }

    // Waits for the end; the exit code, or -1 when it crashed or did not end in time.
    int exitCode() {
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return process.exitCode();
    }

    // Public so that tests can kill the peer, check its state or read its error output.
    QProcess process;
};

class InstanceProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        // The XDG rules ask for a runtime folder that only its owner can access.
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(elsewhere());
        // The lock and the socket are kept in this folder; a fresh one for each test keeps its
        // peers apart from other tests and from a running desktop instance.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // Lets the peers run without a display or OpenGL.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    }
    QString elsewhere() const { return work.filePath(QStringLiteral("elsewhere")); }

    std::unique_ptr<Peer>
    start(const QStringList& arguments = {}, QString dir = {},
          QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
        return std::make_unique<Peer>(environment, dir.isEmpty() ? work.path() : dir, arguments,
                                      channels);
    }

    QTemporaryDir runtime;
    QTemporaryDir work;
    // Handed to a peer when it starts, so a test sets its variables before it calls start.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(InstanceProcessTest, ASecondLaunchForwardsItsFileAsAnAbsolutePathAndEndsWithZero) {
    auto first = start({QStringLiteral("--flag"), QStringLiteral("first.mkv")});
    // The first instance gets its own arguments as they were typed: first.mkv stays relative.
    ASSERT_EQ(first->nextLine("ready"),
              QStringList({QStringLiteral("--flag"), QStringLiteral("first.mkv")}));

    // Started in another folder, so a path made absolute against the receiver's folder would
    // differ from the expected one.
    auto second = start({QStringLiteral("clip.mkv"), QStringLiteral("--x")}, elsewhere());
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->nextLine("openFiles"),
              QStringList(
                  {QDir(elsewhere()).filePath(QStringLiteral("clip.mkv")), QStringLiteral("--x")}));
}

TEST_F(InstanceProcessTest, ASecondLaunchWithoutFilesSendsNothing) {
    auto first = start();
    ASSERT_TRUE(first->nextLine("ready"));
    EXPECT_EQ(start()->exitCode(), 0);
    EXPECT_EQ(start({QStringLiteral("/b.mkv")})->exitCode(), 0);
    // Forwards arrive in order: the first "openFiles" is the later launch's.
    EXPECT_EQ(first->nextLine("openFiles"), QStringList{QStringLiteral("/b.mkv")});
}

TEST_F(InstanceProcessTest, ASecondLaunchWithTooManyFilesToForwardEndsWithOneAndSaysWhy) {
    auto first = start();
    ASSERT_TRUE(first->nextLine("ready"));
    // 600 paths of 1,000 characters make 1.2 MB of UTF-16, over the 1 MiB a forward may hold.
    QStringList many;
    for (int i = 0; i < 600; ++i) {
        // The number is padded to 991 digits, so a path has 3 + 991 + 4 = 998 characters, or 1,996
        // bytes. The 600 paths come to 1,197,600 bytes, above the limit of 1,048,576.
        many << QStringLiteral("/v/%1.mkv").arg(i, 991, 10, QLatin1Char('0'));
    }
    auto refused = start(many, {}, QProcess::SeparateChannels);
    EXPECT_EQ(refused->exitCode(), 1);
    EXPECT_TRUE(refused->process.readAllStandardError().contains("too many"));
    // Nothing of it arrived: the next forward is the first the running instance gets.
    EXPECT_EQ(start({QStringLiteral("/e.mkv")})->exitCode(), 0);
    EXPECT_EQ(first->nextLine("openFiles"), QStringList{QStringLiteral("/e.mkv")});
}

TEST_F(InstanceProcessTest, ALockAndSocketLeftByAKilledInstanceAreRecovered) {
    auto killed = start();
    ASSERT_TRUE(killed->nextLine("ready"));
    // A kill gives the peer no chance to clean up; the two checks below make sure that the
    // leftovers are really there.
    killed->process.kill();
    ASSERT_TRUE(killed->process.waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(runtime.filePath(instance_protocol::kLockFileName)));
    ASSERT_TRUE(QFile::exists(runtime.filePath(instance_protocol::kSocketName)));

    // Being ready means that it took over as the running instance; the launch after it shows that
    // its socket receives forwards.
    auto next = start({QStringLiteral("/c.mkv")});
    EXPECT_EQ(next->nextLine("ready"), QStringList{QStringLiteral("/c.mkv")});
    EXPECT_EQ(start({QStringLiteral("/d.mkv")})->exitCode(), 0);
    EXPECT_EQ(next->nextLine("openFiles"), QStringList{QStringLiteral("/d.mkv")});
}

struct StartFailureCase {
    const char* name;
    const char* mode;
    QString what;
    QString error; // a part of the reported error's text
    friend void PrintTo(const StartFailureCase& value, std::ostream* out) { *out << value.name; }
};

class StartFailure : public InstanceProcessTest,
                     public ::testing::WithParamInterface<StartFailureCase> {};

// An application that cannot show its window is reported as a fatal error, and only then does
// the program end with 1 (a hidden process would keep the lock and swallow later launches).
TEST_P(StartFailure, IsReportedAsFatalAndEndsWithOne) {
    environment.insert(QStringLiteral("VEXALUNE_PEER_MODE"), QString::fromLatin1(GetParam().mode));
    auto peer = start();
    const std::optional<QStringList> report = peer->nextLine("fatal");
    ASSERT_TRUE(report);
    ASSERT_EQ(report->size(), 2);
    EXPECT_EQ(report->at(0), GetParam().what);
    EXPECT_TRUE(report->at(1).contains(GetParam().error)) << report->at(1).toStdString();
    EXPECT_EQ(peer->exitCode(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartFailure,
    ::testing::Values(
        StartFailureCase{"TheEntryThrows", "throw-before-root", QStringLiteral("application entry"),
                         QStringLiteral("the media library did not start")},
        StartFailureCase{"TheEntryEndsWithoutARoot", "no-root", QStringLiteral("application entry"),
                         QStringLiteral("without a root item")},
        StartFailureCase{"TheRootCannotBeCreated", "broken-root", QStringLiteral("main window"),
                         QStringLiteral("the root item cannot be created")}),
    testing_support::CaseName{});

// The program's application object catches an exception escaping an event handler: it becomes
// a framework error report and the program goes on.
TEST_F(InstanceProcessTest, AnExceptionEscapingAnEventHandlerIsReportedAndTheProgramGoesOn) {
    environment.insert(QStringLiteral("VEXALUNE_PEER_MODE"), QStringLiteral("throw-in-event"));
    auto peer = start();
    ASSERT_TRUE(peer->nextLine("ready"));
    const std::optional<QStringList> report = peer->nextLine("framework");
    ASSERT_TRUE(report);
    // value() gives an empty string for a missing part, so a short report fails the check instead
    // of crashing.
    EXPECT_EQ(report->value(0), QStringLiteral("a handler failed"));
    EXPECT_TRUE(report->value(1).startsWith(QStringLiteral("while delivering event")));
    // Printed by a timer set for 50 ms, after the throw at 0 ms, so it shows that the event loop
    // still runs.
    EXPECT_TRUE(peer->nextLine("alive"));
    EXPECT_EQ(peer->process.state(), QProcess::Running);
}

} // namespace
