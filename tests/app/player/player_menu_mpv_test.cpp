// The menu's settings on real libmpv (no picture, no sound device) while a clip plays: every
// equaliser preset and a custom chain take without libmpv reporting a failed filter, a chain
// libmpv cannot build is refused with the earlier chain kept and the next item with only sound
// still plays, "This one" loops the file and the volume boost sets libmpv's volume.

#include "tests/app/player/file_video.h"
#include "tests/app/player/mpv_player_test.h"

#include "app/platform/media_player.h"
#include "app/player/eq_filter.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_equaliser.h"
#include "app/player/player_menu.h"
#include "app/player/player_prefs.h"
#include "app/player/player_screen_state.h"

#include "support/player_media_fixtures.h"
#include "support/run_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using player_test::FileVideo;
using testing_support::PlayerMediaFixtures;
using testing_support::runTask;
using testing_support::waitUntil;

// What libmpv says when a filter of the chain cannot be built.
bool isFilterFailure(const QString& text) {
    // Only a text search, ignoring case, so any error that mentions a filter counts as a failure.
    // "lavfi" is mpv's name for its bridge to the FFmpeg filters.
    return text.contains(QStringLiteral("filter"), Qt::CaseInsensitive) ||
           text.contains(QStringLiteral("lavfi"), Qt::CaseInsensitive);
}

class PlayerMenuMpvTest : public player_test::MpvPlayerTest {
protected:
    // The base class goes first, because the connection below needs the player it provides. From
    // then on each error text is gathered in errors.
    void SetUp() override {
        MpvPlayerTest::SetUp();
        QObject::connect(mpv, &AbstractMediaPlayer::errorText,
                         [this](const QString& text) { errors.append(text); });
    }
    void TearDown() override {
        // The screen goes before the player it works with.
        screen.reset();
        // The condition never holds, so this is a plain wait of 200ms in which work left over from
        // closing can finish before the base class takes the player away.
        waitUntil([] { return false; }, 200ms);
        MpvPlayerTest::TearDown();
    }

    // The items must be in place before start(). A second call would replace the earlier screen.
    PlayerScreenState& open(QList<PlayItem> items) {
        PlayerScreenServices services = PlayerScreenServices::defaults();
        services.desktop = false;
        screen = std::make_unique<PlayerScreenState>(*handler, services);
        screen->setItems(std::move(items));
        screen->start();
        return *screen;
    }
    bool playsOn() {
        // Measures real progress: the position has to gain over 200ms within five seconds. A
        // playing flag alone could stay set while a broken chain holds playback up.
        const auto from = mpv->state().position;
        return waitUntil([&] { return mpv->state().position > from + 200ms; }, 5s);
    }
    // True only if the equaliser answers within five seconds and its answer is yes. A refusal and
    // a missing answer both give false, so the test of the refused chain also checks failed().
    bool apply(int chip) {
        // Listens before the chip is chosen, so that a quick answer is not missed.
        QSignalSpy applied(screen->equaliser(), &PlayerEqualiser::applied);
        screen->equaliser()->chooseChip(chip);
        return waitUntil([&] { return applied.count() > 0; }, 5s) &&
               applied.first().first().toBool();
    }
    // The filter chain as libmpv itself holds it; empty when no filter is in force.
    QString af() { return runTask(mpv->propertyText(QStringLiteral("af"))); }

    QStringList errors;
    std::unique_ptr<PlayerScreenState> screen;
};

TEST_F(PlayerMenuMpvTest, EveryPresetAndACustomChainAreInForceWhilePlaying) {
    const QString clip = PlayerMediaFixtures::instance().clip(10);
    open({PlayItem::asset(std::make_shared<FileVideo>(clip, MediaKind::Video))});
    ASSERT_TRUE(waitUntil([&] { return !screen->loading() && mpv->state().playing; }, 10s));
    // The normal preset is left out because it stands for no chain at all; it is checked at the
    // end.
    for (const EqPreset preset :
         {EqPreset::bass, EqPreset::treble, EqPreset::vocal, EqPreset::night}) {
        // Emptied for each preset, so that a failure is blamed on the right one.
        errors.clear();
        ASSERT_TRUE(apply(static_cast<int>(preset))) << eq_preset::name(preset).toStdString();
        EXPECT_FALSE(screen->equaliser()->failed());
        EXPECT_FALSE(af().trimmed().isEmpty());
        EXPECT_TRUE(playsOn()) << eq_preset::name(preset).toStdString();
        // Looked at only after playback has moved on, since a filter may fail only once sound runs
        // through it.
        EXPECT_FALSE(std::any_of(errors.cbegin(), errors.cend(), isFilterFailure))
            << errors.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(PlayerPrefs::eq, eq_preset::name(preset));
    }
    errors.clear();
    // The gains come before the choice, so that the custom chain is built from them.
    screen->equaliser()->gains()->setGains({6, 0, 0, -3, 2});
    ASSERT_TRUE(apply(PlayerEqualiser::kCustomChip));
    EXPECT_TRUE(screen->equaliser()->custom());
    EXPECT_TRUE(playsOn());
    EXPECT_FALSE(std::any_of(errors.cbegin(), errors.cend(), isFilterFailure))
        << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(PlayerPrefs::eq, QStringLiteral("custom"));
    // Returning to normal must leave the chain empty, not a chain that changes nothing.
    ASSERT_TRUE(apply(static_cast<int>(EqPreset::normal)));
    EXPECT_TRUE(af().trimmed().isEmpty());
}

TEST_F(PlayerMenuMpvTest, ARefusedChainKeepsTheEarlierOneAndTheNextSongStillPlays) {
    const QString clip = PlayerMediaFixtures::instance().clip(10);
    const QString song = PlayerMediaFixtures::instance().song(4);
    open({PlayItem::asset(std::make_shared<FileVideo>(clip, MediaKind::Video)),
          PlayItem::asset(std::make_shared<FileVideo>(song, MediaKind::Audio))});
    ASSERT_TRUE(waitUntil([&] { return !screen->loading() && mpv->state().playing; }, 10s));
    ASSERT_TRUE(apply(static_cast<int>(EqPreset::bass)));
    // Kept word for word, to prove later that the refusal did not touch it.
    const QString bassChain = af();

    // A graph libmpv accepts as text but cannot build.
    screen->equaliser()->setFilterForTesting(EqPreset::night,
                                             QStringLiteral("lavfi=[bass=g=8:nosuchoption=1]"));
    EXPECT_FALSE(apply(static_cast<int>(EqPreset::night)));
    EXPECT_TRUE(screen->equaliser()->failed());
    // The saved choice stays with the chain in force, so the refused one is not remembered.
    EXPECT_EQ(PlayerPrefs::eq, QStringLiteral("bass"));
    EXPECT_EQ(af(), bassChain);
    EXPECT_TRUE(playsOn());

    // The song has no picture, so its playback depends on the sound getting through the chain.
    screen->playNext();
    ASSERT_TRUE(waitUntil([&] { return screen->currentIndex() == 1 && !screen->loading(); }, 10s));
    EXPECT_TRUE(playsOn()) << "the song plays through the chain in force";
    EXPECT_FALSE(screen->failed());
    // mpv has this property only while there is decoded sound, so a value shows that the audio
    // really opened.
    EXPECT_FALSE(runTask(mpv->propertyText(QStringLiteral("audio-params/samplerate"))).isEmpty());
}

TEST_F(PlayerMenuMpvTest, ThisOneLoopsTheFileAndTheBoostSetsTheVolume) {
    const QString clip = PlayerMediaFixtures::instance().clip(3);
    open({PlayItem::asset(std::make_shared<FileVideo>(clip, MediaKind::Video))});
    ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }, 10s));
    PlayerMenu menu(*screen, mpv->state().volume);
    menu.cycleRepeat();
    ASSERT_TRUE(waitUntil([&] { return mpv->state().loop == LoopMode::File; }, 5s));
    // Read from libmpv and not only from the wrapper's state, which might run ahead of it.
    EXPECT_EQ(runTask(mpv->propertyText(QStringLiteral("loop-file"))), QStringLiteral("inf"));
    // The second step is "Whole list", for which the file itself must not loop.
    menu.cycleRepeat();
    ASSERT_TRUE(waitUntil([&] { return mpv->state().loop == LoopMode::None; }, 5s));
    EXPECT_EQ(runTask(mpv->propertyText(QStringLiteral("loop-file"))), QStringLiteral("no"));
    menu.setVolume(150);
    ASSERT_TRUE(waitUntil([&] { return mpv->state().volume == 150; }, 5s));
    // Compared as a number, because mpv writes the value with decimals.
    EXPECT_EQ(runTask(mpv->propertyText(QStringLiteral("volume"))).toDouble(), 150.0);
}

} // namespace
