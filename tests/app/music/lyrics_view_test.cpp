// The lyrics pane and the lyrics editor on the real QML by clicks and drags: loading, none
// and lyrics; synced lines kept in the middle, held after the user's drag but never by the
// view's own centring; a tapped line's seek; the timing row; the menu without a remove action;
// and the editor's text saved for the song it was opened for after the song changed.
#include "app/music/lyrics_service.h"
#include "app/music/now_playing.h"
#include "app/shell/navigator.h"

#include "controller_rig.h"
#include "music_items.h"
#include "qt_print.h"

#include "support/find_item.h"
#include "support/qml_view_helpers.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testing_support::FakeMedia;
using testing_support::waitUntil;

namespace music_test {
namespace {

// Forty synced lines two seconds apart from 0 s: "Line 0" ... "Line 39".
QString manyLines() {
    QStringList lines;
    for (int i = 0; i < 40; ++i) {
        lines.append(QStringLiteral("[%1:%2.00]Line %3")
                         .arg(i * 2 / 60, 2, 10, QLatin1Char('0'))
                         .arg(i * 2 % 60, 2, 10, QLatin1Char('0'))
                         .arg(i));
    }
    return lines.join(u'\n');
}

class LyricsViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testing_support::showQml(
            view_, QStringLiteral("qrc:/face_views/LyricsViewHost.qml"), warnings_));
        lyrics_ = item(QStringLiteral("lyricsView"));
        ASSERT_TRUE(lyrics_);
    }
    void TearDown() override {
        view_.reset();
        EXPECT_TRUE(warnings_.isEmpty()) << warnings_.join(u'\n').toStdString();
    }

    QQuickItem* item(const QString& name) {
        return testing_support::findItem(view_->contentItem(), name);
    }
    bool shown(const QString& name) {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    QPointF centre(QQuickItem* target) {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    }
    void click(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_TRUE(target) << name.toStdString();
        QTest::mouseClick(view_.get(), Qt::LeftButton, {}, centre(target).toPoint());
    }
    // How far the middle of a line is from the middle of the view, in pixels.
    double offCentre(int line) {
        QQuickItem* row = item(QStringLiteral("lyricsLine:%1").arg(line));
        if (!row) {
            return 1e9;
        }
        return std::abs(centre(row).y() - view_->height() / 2.0);
    }
    void set(const char* name, const QVariant& value) { lyrics_->setProperty(name, value); }

    std::unique_ptr<QQuickView> view_;
    QQuickItem* lyrics_ = nullptr;
    QStringList warnings_;
};

TEST_F(LyricsViewTest, ShowsLoadingNoneOrTheLinesWithTheirControls) {
    QSignalSpy find(lyrics_, SIGNAL(find()));
    QSignalSpy edit(lyrics_, SIGNAL(edit()));
    set("loading", true);
    QTest::qWait(30);
    EXPECT_FALSE(shown(QStringLiteral("lyricsNone")));
    EXPECT_FALSE(shown(QStringLiteral("lyricsMenuButton")));
    EXPECT_FALSE(shown(QStringLiteral("lyricsTiming")));

    set("loading", false);
    QTest::qWait(30);
    ASSERT_TRUE(shown(QStringLiteral("lyricsNone")));
    click(QStringLiteral("lyricsFind"));
    click(QStringLiteral("lyricsEdit"));
    EXPECT_EQ(find.size(), 1);
    EXPECT_EQ(edit.size(), 1);

    // Plain lyrics: lines and the menu, no timing row.
    set("lyricsText", QStringLiteral("Just words\nMore words"));
    QTest::qWait(30);
    EXPECT_FALSE(shown(QStringLiteral("lyricsNone")));
    EXPECT_TRUE(shown(QStringLiteral("lyricsLine:1")));
    EXPECT_TRUE(shown(QStringLiteral("lyricsMenuButton")));
    EXPECT_FALSE(shown(QStringLiteral("lyricsTiming")));

    // Synced lyrics get the timing row; its buttons ask for half-second nudges.
    QSignalSpy nudge(lyrics_, SIGNAL(nudge(double)));
    set("lyricsText", manyLines());
    QTest::qWait(30);
    ASSERT_TRUE(shown(QStringLiteral("lyricsTiming")));
    click(QStringLiteral("lyricsSooner"));
    click(QStringLiteral("lyricsSooner"));
    click(QStringLiteral("lyricsLater"));
    ASSERT_EQ(nudge.size(), 3);
    EXPECT_EQ(nudge.at(0).at(0).toDouble(), 500.0);
    EXPECT_EQ(nudge.at(2).at(0).toDouble(), -500.0);
    QQuickItem* offset = item(QStringLiteral("lyricsOffset"));
    set("offset", 1000.0);
    QTest::qWait(30);
    EXPECT_EQ(offset->property("text").toString(), QStringLiteral("+1.0s"));
    EXPECT_EQ(offset->property("color").value<QColor>(), QColor(QStringLiteral("#ff8000")));
    set("offset", 0.0);
    QTest::qWait(30);
    EXPECT_EQ(offset->property("text").toString(), QStringLiteral("0.0s"));
    EXPECT_NE(offset->property("color").value<QColor>(), QColor(QStringLiteral("#ff8000")));

    // Without a remove action the menu has no "Remove lyrics".
    click(QStringLiteral("lyricsMenuButton"));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("lyricsMenuEdit")); }));
    EXPECT_FALSE(shown(QStringLiteral("lyricsMenuRemove")));
}

TEST_F(LyricsViewTest, FollowsTheSongHoldsAfterADragAndATapSeeksAndFollowsAgain) {
    set("lyricsText", manyLines());
    QTest::qWait(50);
    // Line 0 starts at 0 s and is current at once, in the middle.
    ASSERT_TRUE(waitUntil([&] { return offCentre(0) < 30; }));

    // The song moves on: the current line comes to the middle, animated.
    set("position", 30000.0); // line 15
    ASSERT_TRUE(waitUntil([&] { return offCentre(15) < 30; }, 3s));
    // The view's own centring holds nothing: the next line follows at once.
    QTest::qWait(400);
    set("position", 36000.0); // line 18
    ASSERT_TRUE(waitUntil([&] { return offCentre(18) < 30; }, 3s));
    QTest::qWait(400);

    // The user drags the lines: for 3 s they stay where the user left them.
    QQuickItem* lines = item(QStringLiteral("lyricsLines"));
    const QPoint from = centre(lines).toPoint();
    QTest::mousePress(view_.get(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 10; ++i) {
        QTest::mouseMove(view_.get(), from + QPoint(0, -12 * i), 20);
    }
    QTest::mouseRelease(view_.get(), Qt::LeftButton, {}, from + QPoint(0, -120), 20);
    ASSERT_TRUE(waitUntil([&] { return !lines->property("moving").toBool(); }, 3s));
    const double leftAt = lines->property("contentY").toDouble();
    set("position", 40000.0); // line 20
    QTest::qWait(600);
    EXPECT_EQ(lines->property("contentY").toDouble(), leftAt);

    // A tap on a line seeks to its time less the offset, and following resumes at once.
    set("offset", 1000.0);
    QSignalSpy seek(lyrics_, SIGNAL(seek(double)));
    int tapped = -1;
    for (int line = 15; line < 25 && tapped < 0; ++line) {
        QQuickItem* row = item(QStringLiteral("lyricsLine:%1").arg(line));
        const QPointF at = row ? centre(row) : QPointF(-1, -1);
        if (row && row->isVisible() && at.y() > 60 && at.y() < view_->height() - 20) {
            tapped = line;
            QTest::mouseClick(view_.get(), Qt::LeftButton, {}, at.toPoint());
        }
    }
    ASSERT_GE(tapped, 0);
    ASSERT_EQ(seek.size(), 1);
    EXPECT_EQ(seek.at(0).at(0).toDouble(), tapped * 2000.0 - 1000.0);
    set("position", 50000.0); // with the offset, 51 s: line 25
    EXPECT_TRUE(waitUntil([&] { return offCentre(25) < 30; }, 3s));

    // New lyrics start from the top, their current line centred at once.
    set("offset", 0.0);
    set("position", 0.0);
    set("lyricsText", QStringLiteral("[00:10.00]Later\n[00:20.00]Much later"));
    QTest::qWait(60);
    // Nothing is current yet: the lines stand at the top.
    EXPECT_NEAR(lines->property("contentY").toDouble(),
                lines->property("originY").toDouble() - lines->property("topMargin").toDouble(),
                12);
}

class LyricsEditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    void SetUp() override {
        LyricsService::setSavedFolderForTesting(m_lyricsFolder.path());
        Navigator::instance().setHostless(false);
        view_ = std::make_unique<QQuickView>();
        view_->engine()->addImportPath(QStringLiteral("qrc:/"));
        view_->setSource(QUrl(QStringLiteral("qrc:/face_views/MiniPlayerView.qml")));
        ASSERT_TRUE(view_->rootObject()) << view_->errors().value(0).toString().toStdString();
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    }
    void TearDown() override {
        Navigator::instance().popToRoot();
        rig.controller.stop();
        QTest::qWait(50);
        view_.reset();
        LyricsService::setSavedFolderForTesting({});
    }
    void click(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_TRUE(target) << name.toStdString();
        QTest::mouseClick(
            view_.get(), Qt::LeftButton, {},
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
    void settleLoad() {
        ASSERT_TRUE(rig.passUntil(
            [&] { return !rig.controller.loading() && !rig.controller.lyricsLoading(); }));
    }
    // The page stack's transition has ended.
    void waitForPage() {
        QQuickItem* stack = item(QStringLiteral("navigator"));
        ASSERT_TRUE(stack);
        ASSERT_TRUE(waitUntil([&] { return !stack->property("busy").toBool(); }));
    }
    // The editor is the page on top and its transition has ended.
    void waitForEditor() {
        ASSERT_TRUE(waitUntil([] { return Navigator::instance().depth() == 2; }));
        ASSERT_NO_FATAL_FAILURE(waitForPage());
    }
    // Puts the text in the field of the editor on top (an editor closed before may not have
    // gone yet), as typing would.
    void enter(const QString& text) {
        QQuickItem* stack = item(QStringLiteral("navigator"));
        ASSERT_TRUE(stack);
        auto* page = stack->property("currentItem").value<QQuickItem*>();
        ASSERT_TRUE(page);
        QQuickItem* field = testing_support::findItem(page, QStringLiteral("lyricsEditorField"));
        ASSERT_TRUE(field);
        field->setProperty("text", text);
    }
    QQuickItem* item(const QString& name) {
        return testing_support::findItem(view_->contentItem(), name);
    }

    QTemporaryDir m_lyricsFolder;
    ControllerRig rig;
    std::unique_ptr<QQuickView> view_;
};

TEST_F(LyricsEditorTest, SavedTextGoesToTheSongItWasOpenedForAndBackChangesNothing) {
    QList<PlayItem> items = songs("AB", 60);
    for (const PlayItem& song : items) {
        rig.player.addMedia(song.id(), FakeMedia{.duration = 60s, .width = 0, .height = 0});
    }
    rig.controller.start(items, 0);
    settleLoad();
    NowPlaying face(rig.controller);

    // Back leaves without a change.
    face.editLyrics();
    ASSERT_NO_FATAL_FAILURE(waitForEditor());
    enter(QStringLiteral("ignored"));
    waitForPage();
    click(QStringLiteral("lyricsEditorBack"));
    ASSERT_TRUE(waitUntil([] { return Navigator::instance().depth() == 1; }));
    QTest::qWait(50);
    EXPECT_FALSE(face.hasLyrics());

    // Typed, then the song changes before the save.
    face.editLyrics();
    ASSERT_NO_FATAL_FAILURE(waitForEditor());
    enter(QStringLiteral("Words of A"));
    face.skipNext();
    settleLoad();
    waitForPage();
    click(QStringLiteral("lyricsEditorSave"));
    ASSERT_TRUE(waitUntil([] { return Navigator::instance().depth() == 1; }));
    const QString idA = items.at(0).id();
    std::optional<Lyrics> saved;
    ASSERT_TRUE(waitUntil([&] {
        saved = testing_support::runTask(LyricsService::local(idA, std::nullopt));
        return saved.has_value();
    }));
    EXPECT_EQ(saved->text(), QStringLiteral("Words of A"));
    EXPECT_FALSE(face.hasLyrics()); // B shows none
}

} // namespace
} // namespace music_test
