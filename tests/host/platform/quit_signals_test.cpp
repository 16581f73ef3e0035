// Each quit signal ends the event loop through the orderly quit (aboutToQuit runs, the loop
// answers 0), and the earlier handler is back once the object goes.
#include "host/platform/quit_signals.h"

#include "support/case_name.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

struct SignalCase {
    const char* name;
    int signal;
};

class QuitSignalsTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(QuitSignalsTest, EndsTheEventLoopThroughTheOrderlyQuit) {
    const int signal = GetParam().signal;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(signal, nullptr, &before), 0);
    {
        QuitSignals quitSignals;
        QSignalSpy received(&quitSignals, &QuitSignals::received);
        int aboutToQuit = 0;
        const QMetaObject::Connection counting = QObject::connect(
            qApp, &QCoreApplication::aboutToQuit, [&aboutToQuit] { ++aboutToQuit; });
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        // Fails the test rather than hanging it when the signal does not quit.
        QTimer::singleShot(10000, [] { QCoreApplication::exit(2); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
        QObject::disconnect(counting);
        EXPECT_EQ(aboutToQuit, 1);
        ASSERT_EQ(received.count(), 1);
        EXPECT_EQ(received.at(0).at(0).toInt(), signal);
    }
    struct sigaction after {};
    ASSERT_EQ(::sigaction(signal, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalsTest,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Int", SIGINT},
                                           SignalCase{"Hup", SIGHUP}),
                         testing_support::CaseName{});

} // namespace
