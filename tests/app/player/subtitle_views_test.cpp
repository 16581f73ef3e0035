// The subtitle sheet and the drawn subtitles in a window (software renderer) with real clicks:
// the subtitles button opens the sheet, an entry chooses a file, "Outline" restyles the drawn
// text while the sheet stays open, and the screen takes its keys back once a sheet has closed.
// Any warning a QML file raises (an uncaught error in a binding or handler) fails the test. A
// second run draws with OpenGL (see software_scene_graph.h), where the outline's soft shadow is
// a shader effect the software renderer never runs.

#include "tests/app/player/player_window_fixture.h"

#include "app/look/glass_effects.h"
#include "app/look/glass_popup_host.h"
#include "app/player/player_prefs.h"
#include "app/player/player_sheet.h"
#include "app/player/subtitle_search_state.h"

#include "support/find_item.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace player_test {
namespace {

using testing_support::findItem;
using testing_support::waitUntil;

class SubtitleViews : public PlayerWindowTest {
protected:
    // Runs once before the first test of the suite, because Qt Quick settles on its renderer with
    // the first window and ignores a later change.
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    // Wraps the fixture's show() and adds that the video has finished loading, so that clicks do
    // not land on a loading screen. Callers need ASSERT_NO_FATAL_FAILURE, since a failed assertion
    // in here leaves just this helper.
    void show(const QList<PlayItem>& items) {
        ASSERT_NO_FATAL_FAILURE(PlayerWindowTest::show(items));
        ASSERT_FALSE(state->loading());
    }

    // Returns -1 when the drawn subtitles are not there at all, so a missing item cannot pass for
    // "no outline", which is 0.
    int outlineCopies() const {
        QQuickItem* drawn = find(u"videoSubtitles"_qs);
        return drawn != nullptr
                   ? findItem(drawn, QStringLiteral("subtitleOutline"))->property("count").toInt()
                   : -1;
    }
    // Waits until no sheet is open any more.
    bool sheetsClosed() {
        // Polls, because a sheet takes a while to close. A missing popup host counts as not
        // closed, so the wait fails instead of passing for want of anything to look at.
        return waitUntil([&] {
            auto* host = root->findChild<GlassPopupHost*>();
            return host != nullptr && host->openPopups() == 0;
        });
    }
};

TEST_F(SubtitleViews, TheSubtitlesButtonOpensTheSheetAndAnEntryChoosesTheFile) {
    sidecarFiles = {QStringLiteral("/videos/a.en.srt")};
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    click(find(u"subtitlesButton"_qs));
    ASSERT_NE(waitFor(u"subtitleSheet"_qs), nullptr);
    EXPECT_NE(find(u"chooseSubtitleFile"_qs), nullptr);
    // An entry's object name is "subtitleEntry_" followed by its value, so the same strings that
    // answer the sheet find its rows: "file:" and a path, a track id, or "no".
    click(waitFor(u"subtitleEntry_file:/videos/a.en.srt"_qs));
    ASSERT_TRUE(sheetsClosed());
    // The choice is carried out after the sheet has closed, so the result is waited for and not
    // read at once.
    EXPECT_TRUE(waitUntil([&] { return state->chosenSubtitleFile().has_value(); }));
    EXPECT_EQ(state->chosenSubtitleFile(), QStringLiteral("/videos/a.en.srt"));
    EXPECT_NE(fake->state().track.subtitle, QStringLiteral("no"));
}

TEST_F(SubtitleViews, OutlineRestylesTheDrawnTextWithoutReopeningTheSheet) {
    PlayItem item = video(QStringLiteral("/videos/a.mkv"));
    fake->addMedia(QStringLiteral("/videos/a.mkv"),
                   FakeMedia{.duration = 100s, .subtitleTracks = 1});
    ASSERT_NO_FATAL_FAILURE(show({item}));
    state->controls()->openSubtitleSheet();
    click(waitFor(u"subtitleEntry_1"_qs));
    ASSERT_TRUE(sheetsClosed());
    fake->reportSubtitleText(QStringLiteral("Hello there"));
    settle();
    QQuickItem* text = find(u"videoSubtitles"_qs);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(findItem(text, QStringLiteral("subtitleText"))->property("text").toString(),
              QStringLiteral("Hello there"));
    // The starting point for the check below: with the outline off there are no copies, so the
    // four found later come from the switch.
    EXPECT_EQ(outlineCopies(), 0);

    // The controls may have hidden themselves by now, and the button can only be clicked while
    // they are shown.
    state->showControlsBriefly();
    click(waitFor(u"subtitlesButton"_qs));
    ASSERT_NE(waitFor(u"outlineRowSwitch"_qs), nullptr);
    click(find(u"outlineRowSwitch"_qs));
    EXPECT_TRUE(PlayerPrefs::subOutline);
    // The outline is made of four copies of the text. They appear through bindings after the
    // click, hence the wait, while the preference itself changes at once.
    EXPECT_TRUE(waitUntil([&] { return outlineCopies() == 4; }));
    // The fifth, soft shadow wherever shader effects run.
    QQuickItem* soft = findItem(find(u"videoSubtitles"_qs), QStringLiteral("subtitleSoftShadow"));
    ASSERT_NE(soft, nullptr);
    // Guards the OpenGL run: if shaders were off there, the next check would expect 0 and pass
    // without the shadow ever being drawn.
    if (testing_support::openGlSceneGraphAsked()) {
        EXPECT_TRUE(GlassEffects::instance().shaders()) << "the OpenGL run must run shaders";
    }
    EXPECT_EQ(soft->property("count").toInt(), GlassEffects::instance().shaders() ? 1 : 0);
    // Drawn once with it (an effect's errors come with its first frame).
    window->grabWindow();
    // Still the same open sheet.
    EXPECT_NE(find(u"subtitleSheet"_qs), nullptr);
    EXPECT_TRUE(find(u"subtitleSheet"_qs)->isVisible());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(sheetsClosed());
}

TEST_F(SubtitleViews, SpaceWorksRightAfterASheetCloses) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    // Lets playback begin. Space toggles, so the test has to know that the video is playing before
    // it can read the result as a pause.
    advance(1s);
    ASSERT_TRUE(fake->state().playing);
    click(find(u"subtitlesButton"_qs));
    ASSERT_NE(waitFor(u"subtitleSheet"_qs), nullptr);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(sheetsClosed());
    // Gives the screen time to take the keyboard focus back; the key press goes to whatever has
    // the focus at that moment.
    settle();
    QTest::keyClick(window.get(), Qt::Key_Space);
    settle();
    EXPECT_FALSE(fake->state().playing);

    // The same after a choice.
    click(find(u"subtitlesButton"_qs));
    // Closes the sheet with an answer rather than with Escape, which is the other way the focus
    // can get lost. Space now has to resume the video paused above.
    click(waitFor(u"subtitleEntry_no"_qs));
    ASSERT_TRUE(sheetsClosed());
    settle();
    QTest::keyClick(window.get(), Qt::Key_Space);
    settle();
    EXPECT_TRUE(fake->state().playing);
}

// The search sheet in the window, on scripted answers.
TEST_F(SubtitleViews, TheSearchSheetListsTheHitsAndClosesWithTheChosenDownload) {
    SubtitleSearchServices scripted;
    QStringList searched;
    scripted.apiKey = []() -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("key");
    };
    scripted.language = [] { return QStringLiteral("en"); };
    scripted.setLanguage = [](const QString&) {};
    // The parameters are taken by value, since a coroutine may run on after the caller's arguments
    // are gone. Query and language are joined with a slash so that one string checks both.
    scripted.search = [&searched](QString query,
                                  QString language) -> QCoro::Task<QList<SubtitleResult>> {
        searched.append(query + QLatin1Char('/') + language);
        QList<SubtitleResult> hits;
        hits.append(SubtitleResult{11, QStringLiteral("The Movie 2019 BluRay"), 4210});
        hits.append(SubtitleResult{12, QStringLiteral("The.Movie.2019.WEB"), 380});
        co_return hits;
    };
    scripted.download = [](SubtitleResult hit) -> QCoro::Task<QString> {
        co_return QStringLiteral("/cache/subtitles/%1-x.srt").arg(hit.fileId);
    };
    // Has to be in place before the sheet opens. The setting is shared by all tests, so it is
    // taken back at the end; the search also refers to the local list above, which ends with this
    // test.
    SubtitleSearchState::setServicesForTesting(scripted);
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));

    // The task is kept and not awaited yet, because it finishes when the sheet closes and the
    // click has to come first.
    auto shown = showSubtitleSearch(QStringLiteral("The Movie 2019"));
    // Hits are numbered from 0, so this is the one with file id 12, and the scripted download
    // turns it into "/cache/subtitles/12-x.srt". Taking the second shows that the clicked hit is
    // used and not simply the first.
    QQuickItem* second = waitFor(u"subtitleHit_1"_qs);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(searched, QStringList{QStringLiteral("The Movie 2019/en")});
    // X
    click(second);
    EXPECT_EQ(testing_support::runTask(std::move(shown)),
              QStringLiteral("/cache/subtitles/12-x.srt"));
    EXPECT_TRUE(sheetsClosed());
    SubtitleSearchState::setServicesForTesting(std::nullopt);
}

TEST_F(SubtitleViews, WithoutAKeyTheSearchSheetSaysSoAndCanBeDismissed) {
    SubtitleSearchServices scripted;
    scripted.apiKey = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    scripted.language = [] { return QStringLiteral("ja"); };
    scripted.setLanguage = [](const QString&) {};
    scripted.search = [](QString, QString) -> QCoro::Task<QList<SubtitleResult>> {
        // Reaching this point fails the test: without a key no search may be sent. ADD_FAILURE
        // does not return, so it can be used in a coroutine that still has to give a result.
        ADD_FAILURE() << "searched without a key";
        co_return QList<SubtitleResult>();
    };
    scripted.download = [](SubtitleResult) -> QCoro::Task<QString> { co_return QString(); };
    SubtitleSearchState::setServicesForTesting(scripted);
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));

    auto shown = showSubtitleSearch(QStringLiteral("The Movie"));
    QQuickItem* message = waitFor(u"subtitleSearchMessage"_qs);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("text").toString(),
              QStringLiteral("Add your OpenSubtitles API key in Settings first"));
    // The stored code "ja" is shown as the language's own name, in its own script.
    EXPECT_EQ(find(u"subtitleLanguage"_qs)->property("currentText").toString(),
              QString::fromUtf8("日本語"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    // Closing without a choice gives no value at all, which differs from a download with an empty
    // path.
    EXPECT_EQ(testing_support::runTask(std::move(shown)), std::nullopt);
    SubtitleSearchState::setServicesForTesting(std::nullopt);
}

} // namespace
} // namespace player_test
