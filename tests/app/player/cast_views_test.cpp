// The cast device picker and the cast overlay in a window (software renderer) with real clicks:
// the menu's "Cast to TV" opens the picker, which says "Searching..." with its progress circle
// until the search ends; a row casts to its receiver and the overlay shows in place of the
// picture, its play / pause and stop reaching the cast; a failed search ends the spinner with
// "Nothing found on this network" and the refresh button.

#include "tests/app/player/player_window_fixture.h"
#include "tests/app/player/recording_cast.h"

#include "app/network/cast_target.h"
#include "app/player/cast_device_picker.h"

#include "support/gate.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <stdexcept>

namespace player_test {
namespace {

using testing_support::waitUntil;

class CastViews : public PlayerWindowTest {
protected:
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    void SetUp() override {
        PlayerWindowTest::SetUp();
        PlayerScreenServices shared = windowServices();
        // The real picker over a search the test answers.
        shared.pickCastDevice = [this] {
            return pickCastDevice(CastPickerTheme::Dark,
                                  [this]() -> QCoro::Task<QList<CastTarget>> {
                                      co_await searchGate.wait();
                                      if (searchFails) {
                                          throw std::runtime_error("no network");
                                      }
                                      const QList<CastTarget> found = receivers;
                                      co_return found;
                                  });
        };
        shared.makeCast = [this](const CastTarget& target) -> std::shared_ptr<PlayerCast> {
            castTo.append(target.name());
            return cast;
        };
        share(shared);
        cast->startGate.open();
        cast->controlGate->open();
    }

    QString text(const QString& name) const {
        QQuickItem* item = find(name);
        return item != nullptr ? item->property("text").toString() : QString();
    }

    testing_support::Gate searchGate;
    bool searchFails = false;
    QList<CastTarget> receivers{
        CastTarget::forChromecast(ChromecastDevice{
            .name = u"Living Room"_qs, .address = u"192.168.1.20"_qs, .port = 8009}),
    };
    std::shared_ptr<RecordingCast> cast = std::make_shared<RecordingCast>();
    QStringList castTo;
};

TEST_F(CastViews, ARowOfThePickerCastsAndTheOverlayDrivesTheCast) {
    ASSERT_NO_FATAL_FAILURE(show({video(u"/videos/a.mp4"_qs)}));
    ASSERT_NO_FATAL_FAILURE(openCastPicker());
    EXPECT_TRUE(shows(u"castSearching"_qs));
    EXPECT_FALSE(shows(u"castRefresh"_qs));
    EXPECT_EQ(text(u"castEmptyText"_qs), u"Searching..."_qs);

    searchGate.open();
    ASSERT_TRUE(waitUntil([&] { return shows(u"castTarget0"_qs); }));
    EXPECT_FALSE(shows(u"castSearching"_qs));
    EXPECT_TRUE(shows(u"castRefresh"_qs));
    EXPECT_FALSE(shows(u"castEmptyText"_qs));
    click(u"castTarget0"_qs);

    ASSERT_TRUE(waitUntil([&] { return shows(u"castOverlay"_qs); }));
    EXPECT_EQ(castTo, QStringList{u"Living Room"_qs});
    EXPECT_EQ(text(u"castingTo"_qs), u"Casting to Living Room"_qs);
    EXPECT_EQ(text(u"castTitle"_qs), state->title());
    EXPECT_FALSE(state->controlsShown()) << "the overlay stands in for the controls";
    EXPECT_TRUE(waitUntil([&] { return !shows(u"controls"_qs); }));

    click(u"castPlayPause"_qs);
    EXPECT_TRUE(waitUntil([&] { return cast->calls.contains(u"pause"_qs); }));
    EXPECT_FALSE(state->castPlaying());
    click(u"castStop"_qs);
    EXPECT_TRUE(waitUntil([&] { return !shows(u"castOverlay"_qs); }));
    EXPECT_EQ(cast->calls.last(), u"stop"_qs);
    EXPECT_FALSE(state->casting());
}

TEST_F(CastViews, AFailedSearchEndsTheSpinnerWithNothingFoundAndTheRefreshButton) {
    searchFails = true;
    ASSERT_NO_FATAL_FAILURE(show({video(u"/videos/a.mp4"_qs)}));
    ASSERT_NO_FATAL_FAILURE(openCastPicker());
    searchGate.open();
    EXPECT_TRUE(waitUntil([&] { return shows(u"castRefresh"_qs); }));
    EXPECT_FALSE(shows(u"castSearching"_qs));
    EXPECT_EQ(text(u"castEmptyText"_qs), u"Nothing found on this network"_qs);
    EXPECT_TRUE(castTo.isEmpty());
    // A tap above the picker closes it with no choice, so the cast's question ends here.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(window->width() / 2, 10));
    EXPECT_TRUE(waitUntil([&] { return !shows(u"castDevicePicker"_qs); }));
}

TEST_F(CastViews, TheOverlaysBackButtonLeavesThePlayerAndStopsTheCast) {
    searchGate.open();
    ASSERT_NO_FATAL_FAILURE(show({video(u"/videos/a.mp4"_qs)}));
    ASSERT_NO_FATAL_FAILURE(openCastPicker());
    click(u"castTarget0"_qs);
    ASSERT_TRUE(waitUntil([&] { return shows(u"castOverlay"_qs); }));
    click(u"castBack"_qs);
    EXPECT_TRUE(waitUntil([&] { return state == nullptr || state->isDisposed(); }));
    EXPECT_EQ(cast->calls.last(), u"stop"_qs);
}

} // namespace
} // namespace player_test
