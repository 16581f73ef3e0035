// The music sleep timer alone on fake timers: when it is due and with what fade, and that a
// timer replaced or turned off never comes due.

#include "app/music/music_sleep_timer.h"

#include "qt_print.h"

#include "support/case_name.h"
#include "support/fake_clock.h"
#include "support/fake_screen_timers.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace music_test {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Runs the music sleep timer on a fake clock and records the time and fade of each due call. A
// test sets the timer, moves the clock, lets Qt handle the queued events, and then looks at dues,
// at() and atEnd(). The members are built in declaration order: the timers need the clock, and the
// sleep timer needs the timers, the context and the list its callback fills.
class MusicSleepTimerTest : public ::testing::Test {
protected:
    // Lets time pass in 1 ms steps, handling the turns each step queues.
    void pass(milliseconds time) {
        // Events are handled after each millisecond, so the time the callback reads from the clock
        // is exact; after one big jump it would read the end of the jump.
        for (milliseconds t{0}; t < time; t += 1ms) {
            clock.advance(1ms);
            QCoreApplication::processEvents();
        }
    }

    testing_support::FakeClock clock;
    testing_support::FakeScreenTimers timers{clock};
    QObject context;
    QList<std::pair<milliseconds, microseconds>> dues; // when, with what fade
    MusicSleepTimer sleep{timers, &context, [this](microseconds fade) {
                              dues.append({clock.now(), fade});
                          }};
};

// The fade is in microseconds because half of an odd number of milliseconds is not a whole one.
struct DueCase {
    const char* name;
    milliseconds after;
    milliseconds dueAt;
    microseconds fade;
};

// Below 20 s the fade is half the time, from there on ten seconds. Half of 15 ms is 7.5 ms: the
// fade keeps it as 7500 us, while the wait is rounded up to 8 ms.
const DueCase kDues[] = {
    {"UnderTwentySecondsFadesHalf", 10s, 5s, 5s},
    {"AnOddMillisecondRoundsTheWaitUp", 15ms, 8ms, 7500us},
    {"JustUnderTwentySeconds", 19'999ms, 10'000ms, 9'999'500us},
    {"TwentySecondsFadesTen", 20s, 10s, 10s},
    {"AnHourFadesTen", 60min, 60min - 10s, 10s},
};

class MusicSleepTimerDue : public MusicSleepTimerTest,
                           public ::testing::WithParamInterface<DueCase> {};

TEST_P(MusicSleepTimerDue, ComesDueOnceAtTheTimeLessTheFade) {
    const DueCase& c = GetParam();
    const milliseconds start = clock.now();
    sleep.set(c.after, false);
    EXPECT_EQ(sleep.at(), start + c.after);
    EXPECT_FALSE(sleep.atEnd());
    // One jump to a millisecond before the due time spares the hour case about 3.6 million single
    // steps.
    if (c.dueAt > 1ms) {
        clock.advance(c.dueAt - 1ms);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dues.isEmpty()) << "due before its time";
    }
    pass(2ms);
    ASSERT_EQ(dues.size(), 1);
    EXPECT_EQ(dues.front().first - start, c.dueAt);
    EXPECT_EQ(dues.front().second, c.fade);
    // A further second shows that the timer does not repeat.
    pass(1s);
    EXPECT_EQ(dues.size(), 1);
}
INSTANTIATE_TEST_SUITE_P(Cases, MusicSleepTimerDue, ::testing::ValuesIn(kDues),
                         testing_support::CaseName());

TEST_F(MusicSleepTimerTest, AReplacedOrClearedTimerNeverComesDue) {
    sleep.set(10s, false);
    pass(1s);
    sleep.set(30s, true);
    EXPECT_TRUE(sleep.atEnd());
    // This reaches 11 s. The first timer would have come due at 5 s, and the second is due at 21
    // s, twenty seconds after it was set.
    pass(10s);
    EXPECT_TRUE(dues.isEmpty());
    // No time but the flag set: the end-of-song mode stands on its own, and the 30 s timer is
    // dropped.
    sleep.set(std::nullopt, true);
    EXPECT_EQ(sleep.at(), std::nullopt);
    EXPECT_TRUE(sleep.atEnd());
    pass(30s);
    EXPECT_TRUE(dues.isEmpty());
    sleep.set(2s, false);
    sleep.clear();
    EXPECT_EQ(sleep.at(), std::nullopt);
    EXPECT_FALSE(sleep.atEnd());
    // The cleared 2 s timer would have come due after one second.
    pass(3s);
    EXPECT_TRUE(dues.isEmpty());
}

// The callback sets the timer from inside its own due turn. The first turn comes at 1 s (half of 2
// s) and the second at 3 s (half of 4 s later). Without the size check it would go on every two
// seconds.
TEST_F(MusicSleepTimerTest, TheDueTurnMaySetTheTimerAgain) {
    MusicSleepTimer again{timers, &context, [&](microseconds) {
                              dues.append({clock.now(), 0us});
                              again.reached();
                              if (dues.size() < 2) {
                                  again.set(4s, false);
                              }
                          }};
    again.set(2s, false);
    pass(10s);
    ASSERT_EQ(dues.size(), 2);
    EXPECT_EQ(again.at(), std::nullopt);
}

} // namespace
} // namespace music_test
