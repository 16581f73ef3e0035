#pragma once

// Permission tests run as root pass vacuously: root lists any folder. A test that needs the
// rights of an ordinary user starts with
//     if (testing_support::rerunUnprivileged()) return;
// As root, that runs this one test again in a child process as the user "nobody" (setpriv),
// expects it to pass there and returns true. Otherwise (not root, or already the child) it
// returns false and the test goes on in this process. The child builds its own fixtures.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <unistd.h>

namespace testing_support {

inline bool rerunUnprivileged() {
    static const char* const kMarker = "VEXALUNE_UNPRIVILEGED_CHILD";
    if (geteuid() != 0 || qEnvironmentVariableIsSet(kMarker)) {
        return false;
    }
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2")
            .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kMarker), QStringLiteral("1"));
    // Root's folders are not the child's.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    // Root's X authority file is not readable by the child: it draws offscreen.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                 QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                 filter});
    if (!child.waitForStarted()) {
        ADD_FAILURE() << "cannot start setpriv to run the test as an ordinary user";
        return true;
    }
    const bool finished = child.waitForFinished(100000);
    const QByteArray output = child.readAll();
    EXPECT_TRUE(finished) << "the unprivileged run did not finish";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "the unprivileged run failed:\n" << output.constData();
    // A filter that matched nothing would pass without running anything.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    return true;
}

} // namespace testing_support
