// The deck's logic without a screen: the pattern made from a song's identity, the fraction round
// the ring, the gestures, and the ticks that move the bars and the pulse and stop once settled.

#include "app/music/deck/music_deck_motion.h"
#include "app/music/deck/music_ring_drag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace std::chrono_literals;
using Kind = MusicRingDrag::Outcome::Kind;
using Outcome = MusicRingDrag::Outcome;

// The centre is (200, 200) and half a side is 200, which the distances and fractions in the drag
// tests are worked out from.
const QSizeF kBox(400, 400);

// A spectrum of the given frames (bytes of `bands` levels each), 100 ms a frame.
AudioSpectrum spectrumOf(int bands, const QByteArray& frames) {
    // The header is the frame length in microseconds (0x186a0 is 100000) in four bytes, then the
    // band count in one. The parsed result is dereferenced at once, so the frames must form a
    // valid spectrum.
    return *AudioSpectrum::parse(QByteArray::fromHex("000186a0") + char(bands) + frames);
}

TEST(MusicDeckLevels, TheSameIdentityGivesTheSameSpreadPatternInEveryRun) {
    const auto first = MusicDeckMotion::levelsFor(u"song-17"_qs);
    EXPECT_EQ(first, MusicDeckMotion::levelsFor(u"song-17"_qs));
    EXPECT_NE(first, MusicDeckMotion::levelsFor(u"song-18"_qs));
    for (const QString& id : {u"song-17"_qs, u""_qs, u"Ünïcødé ♫"_qs}) {
        const auto levels = MusicDeckMotion::levelsFor(id);
        // Whatever the identity, even an empty one, the pattern is stretched so that its lowest
        // bar is 0.22 and its highest 1.
        const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
        EXPECT_DOUBLE_EQ(*lo, 0.22) << id.toStdString();
        EXPECT_NEAR(*hi, 1.0, 1e-12) << id.toStdString();
    }
    // Stable across processes and builds (a per-process seeded hash would change it): the value
    // pinned here is what every run must draw.
    EXPECT_NEAR(MusicDeckMotion::levelsFor(u"abc"_qs)[0], 0.556074, 1e-6);
}

TEST(MusicRingDrag, FractionRunsClockwiseFromTwelve) {
    struct Case {
        QPointF point;
        QSizeF size;
        double fraction;
    };
    // The centre comes from each box's own size: in 600 by 200 it is (300, 100), so (600, 100)
    // lies due right, a quarter turn. The point (300, 300) in kBox is as far right as down, 135
    // degrees clockwise from the top, or 0.375.
    for (const Case& c :
         {Case{{200, 50}, kBox, 0.0}, Case{{350, 200}, kBox, 0.25}, Case{{200, 350}, kBox, 0.5},
          Case{{50, 200}, kBox, 0.75}, Case{{300, 0}, {600, 200}, 0.0},
          Case{{600, 100}, {600, 200}, 0.25}, Case{{300, 300}, kBox, 0.375}}) {
        EXPECT_NEAR(MusicRingDrag::fractionAt(c.point, c.size), c.fraction, 1e-9);
    }
    // A hair left of the top must wrap to just under 1, neither going negative nor reaching 1.
    const double justLeft = MusicRingDrag::fractionAt({199.999, 0}, kBox);
    EXPECT_GT(justLeft, 0.99);
    EXPECT_LT(justLeft, 1.0);
}

// Of a half side of 200, a distance of 131 is still the record and 132 the ring, so the limit sits
// slightly below an exact two thirds (133.3). The corner, about 283 away, counts as ring too. In
// the wide box the point is 100 from the centre, which is on the ring only when measured against
// the half height of 100.
TEST(MusicRingDrag, TheRingStartsAtTwoThirdsOfTheHalfSide) {
    EXPECT_FALSE(MusicRingDrag::onRing({200, 200}, kBox));
    EXPECT_FALSE(MusicRingDrag::onRing({200 + 131, 200}, kBox));
    EXPECT_TRUE(MusicRingDrag::onRing({200 + 132, 200}, kBox));
    EXPECT_TRUE(MusicRingDrag::onRing({0, 0}, kBox));
    EXPECT_TRUE(MusicRingDrag::onRing({400, 100}, {600, 200})) << "the shorter side counts";
}

TEST(MusicRingDrag, TapsSeekOnTheRingOnlyWhenSeekingIsPossible) {
    MusicRingDrag drag;
    EXPECT_EQ(drag.tap({350, 200}, kBox, true), (Outcome{Kind::Seek, 0.25}));
    EXPECT_EQ(drag.tap({350, 200}, kBox, false), (Outcome{Kind::TogglePlay}));
    EXPECT_EQ(drag.tap({210, 200}, kBox, true), (Outcome{Kind::TogglePlay})) << "the record";
}

// Where the drag starts decides: after a start on the record, moving onto the ring still does not
// scrub. A default Outcome means there is nothing to do.
TEST(MusicRingDrag, ADragOnTheRecordDoesNothingAndItsReleaseDoesNotSeek) {
    MusicRingDrag drag;
    EXPECT_EQ(drag.start({220, 200}, kBox, true), Outcome{});
    EXPECT_EQ(drag.update({350, 200}, kBox), Outcome{});
    EXPECT_EQ(drag.end(), Outcome{});
    EXPECT_EQ(drag.start({350, 200}, kBox, false), Outcome{}) << "no duration";
    EXPECT_EQ(drag.end(), Outcome{});
}

TEST(MusicRingDrag, ADragAcrossTwelveStopsAtTheEndItCameFrom) {
    MusicRingDrag drag;
    EXPECT_EQ(drag.start({50, 200}, kBox, true), (Outcome{Kind::Scrub, 0.75}));
    const Outcome nearEnd = drag.update({190, 20}, kBox);
    EXPECT_EQ(nearEnd.kind, Kind::Scrub);
    EXPECT_GT(nearEnd.fraction, 0.9);
    // The raw fraction here is about 0.03, right after 0.99. Following it would throw the scrub
    // from the song's end to its start, so it is held at 1. At (350, 200) the raw 0.25 is held as
    // well, and only the return to 0.75 is followed again.
    EXPECT_EQ(drag.update({230, 20}, kBox), (Outcome{Kind::Scrub, 1.0})) << "crossed 12";
    EXPECT_EQ(drag.update({350, 200}, kBox), (Outcome{Kind::Scrub, 1.0})) << "still stopped";
    EXPECT_EQ(drag.update({50, 200}, kBox), (Outcome{Kind::Scrub, 0.75})) << "came back";
    // The release seeks to the last scrubbed fraction, so end needs no point of its own.
    EXPECT_EQ(drag.end(), (Outcome{Kind::Seek, 0.75}));
    EXPECT_FALSE(drag.dragging());

    // Anticlockwise across 12 stops at 0; a cancel only ends the scrub.
    EXPECT_EQ(drag.start({350, 200}, kBox, true), (Outcome{Kind::Scrub, 0.25}));
    // The raw fraction is about 0.97, reached from 0.25 by way of the top, so the scrub is held at
    // 0.
    EXPECT_EQ(drag.update({170, 20}, kBox), (Outcome{Kind::Scrub, 0.0}));
    EXPECT_EQ(drag.cancel(), (Outcome{Kind::ScrubEnd}));
    EXPECT_EQ(drag.cancel(), Outcome{});
}

// tick returns whether the ticker has to go on, which is what both loops rely on.
TEST(MusicDeckMotion, PausedWithoutASpectrumTheBarsSettleAndTheTickerStops) {
    MusicDeckMotion motion;
    motion.setSongId(u"a"_qs);
    MusicDeckMotion::Inputs inputs;
    inputs.playing = true;
    inputs.spin = 0.3;
    // Playing, the ticker never stops, even when nothing moves.
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(motion.tick(1s / 60.0, inputs));
    }
    inputs.playing = false;
    motion.setSongId(u"b"_qs); // a new pattern to glide to
    int ticks = 0;
    // The cap of 600 ticks makes bars that never settle fail the test instead of hanging it.
    while (motion.tick(1s / 60.0, inputs) && ticks < 600) {
        ++ticks;
    }
    EXPECT_GT(ticks, 5) << "the bars glide, they do not jump";
    EXPECT_LT(ticks, 60) << "settled within a second at 60 frames a second";
    const auto levels = MusicDeckMotion::levelsFor(u"b"_qs);
    for (int i = 0; i < MusicDeckMotion::kBars; ++i) {
        // At rest a bar stands at its pattern level times a wave between 0.64 and 1, shifted by
        // 0.9 radians from bar to bar. For bar 0 at spin 0.3 the sine is about 0.588, so the
        // factor is about 0.926. The spin stays fixed here, so the target does not move while the
        // bars glide.
        const double target = levels[i] * (0.82 + 0.18 * std::sin(0.3 * 16 * M_PI + 0.9 * i));
        EXPECT_NEAR(motion.bars()[i], target, 0.02) << "bar " << i;
    }
    EXPECT_EQ(motion.pulse(), 0.0);
}

TEST(MusicDeckMotion, APlayingSpectrumDrivesTheMirroredRingAndThePulse) {
    // Two bands: band 0 loud, band 1 quiet, for two frames.
    const AudioSpectrum spectrum = spectrumOf(2, QByteArray::fromHex("ff33"
                                                                     "ff33"));
    MusicDeckMotion motion;
    motion.setSongId(u"a"_qs);
    // The position stays within the first 100 ms frame, and both frames are equal, so the levels
    // hold still while the bars approach them.
    const MusicDeckMotion::Inputs inputs{
        .playing = true, .spectrum = &spectrum, .position = [] { return 50ms; }};
    for (int i = 0; i < 120; ++i) {
        motion.tick(1s / 60.0, inputs);
    }
    // A band's level fills the range from the floor of 0.06 up to 1: byte ff is 1.0 and gives 1.0,
    // byte 33 is 51 / 255 = 0.2 and gives 0.248. The pulse below averages the levels without that
    // floor.
    const double loud = 1.0 * 0.94 + 0.06;
    const double quiet = 0.2 * 0.94 + 0.06;
    EXPECT_NEAR(motion.bars()[0], loud, 1e-3) << "band 0 beside 12 o'clock";
    EXPECT_NEAR(motion.bars()[95], loud, 1e-3) << "mirrored";
    EXPECT_NEAR(motion.bars()[47], quiet, 1e-3) << "the top band near 6 o'clock";
    EXPECT_NEAR(motion.bars()[48], quiet, 1e-3);
    // Bar 24 lies half a place past the middle of bars 0 to 47, hence the wider tolerance around
    // 0.624.
    EXPECT_NEAR(motion.bars()[24], (loud + quiet) / 2, 0.02);
    // Bands 0..3 clamp to the two there are: (1 + 0.2 + 0.2 + 0.2) / 4.
    EXPECT_NEAR(motion.pulse(), 0.4, 1e-3);
}

TEST(MusicDeckMotion, BarsRiseFastFallSlowlyAndALongGapCountsAsATenthOfASecond) {
    const AudioSpectrum loud = spectrumOf(1, QByteArray::fromHex("ff"));
    auto position = 0us;
    MusicDeckMotion motion;
    motion.setSongId(u"a"_qs);
    const double start = motion.bars()[0];
    // The lambda reads the local position by reference, so changing it later moves playback for
    // the same inputs.
    MusicDeckMotion::Inputs inputs{
        .playing = true, .spectrum = &loud, .position = [&] { return position; }};
    motion.tick(30ms, inputs);
    // Rising has a time constant of 30 ms, so one 30 ms tick covers 1 - 1/e, about 63%, of the way
    // from the song's pattern to full.
    EXPECT_NEAR(motion.bars()[0], start + (1.0 - start) * (1 - std::exp(-1.0)), 1e-9);

    MusicDeckMotion other;
    other.setSongId(u"a"_qs);
    other.tick(5s, inputs);
    MusicDeckMotion capped;
    capped.setSongId(u"a"_qs);
    capped.tick(100ms, inputs);
    // Exact equality holds because a 5 s gap is cut to the same 100 ms step that the other motion
    // is given.
    EXPECT_EQ(other.bars(), capped.bars());

    // Past the spectrum's last frame the bars fall to the floor, slowly.
    for (int i = 0; i < 100; ++i) {
        motion.tick(1s / 60.0, inputs);
    }
    position = 1s;
    const double top = motion.bars()[0];
    motion.tick(30ms, inputs);
    // Falling has a time constant of 160 ms: from about 1.0, a 30 ms tick covers some 17% of the
    // way to 0.06 and leaves the bar near 0.84. The floor is the target here, not the song's
    // pattern.
    EXPECT_NEAR(motion.bars()[0], top + (0.06 - top) * (1 - std::exp(-0.03 / 0.16)), 1e-9);
    for (int i = 0; i < 300; ++i) {
        motion.tick(1s / 60.0, inputs);
    }
    EXPECT_NEAR(motion.bars()[0], 0.06, 1e-3);
}

} // namespace
