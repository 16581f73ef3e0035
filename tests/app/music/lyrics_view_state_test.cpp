// The lyrics pane's logic on a fake clock: the current line with the offset, the seek of a tapped
// line, the hold after a manual scroll (2.999999 s is still too soon), the reset on new lyrics,
// plain lyrics, and the offset's text.
#include "app/music/lyrics_view_state.h"

#include "qt_print.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using std::chrono::microseconds;

namespace music_test {
namespace {

const QString kSynced = QStringLiteral("[00:00.50]Zero\n[00:10.00]Ten\n[00:20.00]Twenty\n"
                                       "[00:30.00]\n[00:40.00]Forty");

class LyricsViewStateTest : public ::testing::Test {
protected:
    LyricsViewStateTest() {
        state.setClockForTesting([this] { return clock; });
    }

    microseconds clock = 1000s;
    LyricsViewState state;
};

TEST_F(LyricsViewStateTest, TheOffsetMovesTheCurrentLineAndTheSeekOfATappedLine) {
    QSignalSpy centre(&state, &LyricsViewState::centreRequested);
    state.setLyricsText(kSynced);
    ASSERT_EQ(centre.size(), 1);
    EXPECT_TRUE(centre.takeFirst().at(0).toBool()); // new lyrics: a jump
    EXPECT_TRUE(state.synced());
    EXPECT_EQ(state.rowCount(), 5);
    EXPECT_EQ(state.index(3).data(LyricsViewState::TextRole).toString(), QStringLiteral("♪"));

    state.setPosition(300);
    EXPECT_EQ(state.currentIndex(), -1);
    state.setPosition(8000);
    EXPECT_EQ(state.currentIndex(), 0);
    state.setOffset(2000);
    EXPECT_EQ(state.currentIndex(), 1); // the 10-s line at 8 s
    EXPECT_EQ(centre.size(), 2);
    EXPECT_FALSE(centre.last().at(0).toBool()); // a line moving on: animated

    EXPECT_EQ(state.seekTargetOf(1), 8000.0); // 10 s - 2 s
    EXPECT_EQ(state.seekTargetOf(0), 0.0);    // 0.5 s - 2 s, clamped
    EXPECT_EQ(state.seekTargetOf(9), -1.0);
}

TEST_F(LyricsViewStateTest, AManualScrollHoldsCentringForThreeSecondsAndATapEndsTheHold) {
    state.setLyricsText(kSynced);
    QSignalSpy centre(&state, &LyricsViewState::centreRequested);
    state.noteManualScroll();
    clock += 2999999us;
    EXPECT_FALSE(state.mayCentre());
    state.setPosition(10000);
    EXPECT_EQ(state.currentIndex(), 1);
    EXPECT_EQ(centre.size(), 0); // still too soon
    clock += 1us;
    EXPECT_TRUE(state.mayCentre());
    EXPECT_EQ(centre.size(), 0); // nothing scrolls back by itself
    state.setPosition(20000);
    EXPECT_EQ(centre.size(), 1);

    // A tap lets following resume at once.
    state.noteManualScroll();
    EXPECT_FALSE(state.mayCentre());
    state.seekTargetOf(4);
    EXPECT_TRUE(state.mayCentre());

    // New lyrics end the hold too, and start at their own current line.
    state.noteManualScroll();
    state.setLyricsText(QStringLiteral("[00:05.00]Five\n[00:15.00]Fifteen"));
    EXPECT_TRUE(state.mayCentre());
    EXPECT_EQ(state.currentIndex(), 1);
}

TEST_F(LyricsViewStateTest, PlainLyricsHaveNoCurrentLineAndNoTimes) {
    state.setLyricsText(QStringLiteral("First\n\nThird"));
    EXPECT_TRUE(state.hasLyrics());
    EXPECT_FALSE(state.synced());
    state.setPosition(60000);
    EXPECT_EQ(state.currentIndex(), -1);
    EXPECT_EQ(state.index(1).data(LyricsViewState::TextRole).toString(), QStringLiteral(" "));
    EXPECT_EQ(state.index(0).data(LyricsViewState::TimeRole).toDouble(), -1.0);
    EXPECT_EQ(state.seekTargetOf(0), -1.0);

    state.setLyricsText(QString());
    EXPECT_FALSE(state.hasLyrics());
    EXPECT_EQ(state.rowCount(), 0);
}

TEST(LyricsOffsetText, OneDecimalWithTheSignOfAShift) {
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {{0, "0.0s"},     {500, "+0.5s"}, {-1000, "-1.0s"},
                 {1500, "+1.5s"}, {-20, "0.0s"},  {12000, "+12.0s"}};
    for (const auto& c : cases) {
        EXPECT_EQ(LyricsViewState::offsetText(std::chrono::milliseconds(c.ms)),
                  QString::fromUtf8(c.text))
            << c.ms;
    }
}

} // namespace
} // namespace music_test
