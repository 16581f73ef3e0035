// The player screen's view under the software renderer: the key table sent as key presses to
// the window, the lock layer, the error view and the mouse cursor.

#include "tests/app/player/player_window_fixture.h"

#include "app/library/scan/desktop_asset.h"
#include "app/look/app_theme.h"
#include "app/look/snackbars.h"
#include "app/player/player_menu.h"
#include "app/player/player_picture.h"
#include "app/player/player_prefs.h"
#include "app/player/player_sheets.h"
#include "app/shell/navigator.h"

#include "support/case_name.h"
#include "support/find_item.h"
#include "support/gate.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"

#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>
#include <optional>
#include <string_view>

// Drives the player page in a real window with synthetic keys, mouse and touch, then checks the
// QML items, the screen state and the calls a fake player recorded. The fixtures build on each
// other: the base screen fixture picks the renderer, window size and shared services, and the
// derived ones add a real page stack, a clip saver held at a gate, seek counting or the real
// sheets. A test first prepares preferences, media and services, then shows the page, sends input
// and lets events settle before it checks. Player timing is moved by advancing the fixture's time,
// while sheet animations and long presses are waited for in real time.
Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace player_test {
namespace {

using testing_support::findItem;

// The page in an 800 x 450 window, over the services that record the sheets asked for.
class PlayerScreenViewTest : public PlayerWindowTest {
protected:
    // googletest calls this once before the first test of a suite, so the renderer is chosen
    // before a window exists. The derived fixtures inherit it, and it runs again for each of their
    // suites.
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    // Set in the constructor because googletest constructs the fixture before it calls SetUp. A
    // derived constructor runs after this one and can replace the size, as the menu fixture does.
    // The pixel positions in the tests assume this width and height.
    PlayerScreenViewTest() { windowSize = QSize(800, 450); }

    void SetUp() override {
        PlayerWindowTest::SetUp();
        // The base SetUp comes first, since the services are built from what it prepares. A
        // derived fixture that needs other services shares its own after calling this SetUp.
        share(services());
    }

    // Sends the press and release to the window, not to an item, so the key lands wherever the
    // focus is, as a real one would. Settling afterwards lets the page react before the next key
    // or check.
    void key(Qt::Key k) {
        QTest::keyClick(window.get(), k);
        settle();
    }
};

TEST_F(PlayerScreenViewTest, TheKeysFocusHolderHasTheFocusWhenTheScreenShows) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    QQuickItem* keys = findItem(page, QStringLiteral("playerKeys"));
    ASSERT_NE(keys, nullptr);
    // Key presses go to the item with active focus, so without this the key table below would have
    // nothing to act on until the user clicked the page.
    EXPECT_TRUE(keys->hasActiveFocus());
    EXPECT_FALSE(state->loading());
}

// What a key case looks at after its keys.
struct Seen {
    // These are references into the running fixture, so a check must use them during its call and
    // must not keep them.
    FakeMediaPlayer& fake;
    PlayerScreenState& screen;
    // Each request to enter or leave fullscreen in order, true for enter, so a check can tell a
    // request that was never made from one that was made and undone.
    const QList<bool>& fullscreenAsked;
    FakeMediaPlayer& player() const { return fake; }
    PlayerScreenState& screenState() const { return screen; }
};

struct KeyCase {
    const char* name;
    // Sent in this order, with the page settled after each one, so a later key sees the full
    // effect of the earlier one.
    QList<Qt::Key> keys;
    // Runs once, after the last key. A failed ASSERT inside it returns from the check alone, which
    // is enough because the test does nothing after calling it.
    std::function<void(const Seen&)> check;
};

class PlayerKeyTable : public PlayerScreenViewTest,
                       public ::testing::WithParamInterface<KeyCase> {};

// Runs one row of the table on a fresh page. There are two items so that N has somewhere to go,
// and the first is the one playing, so P has nowhere to go.
TEST_P(PlayerKeyTable, ActsAsTheTableSays) {
    // Set before the page is shown, and given a fixed value because the arrow cases compare the
    // step as exact text.
    PlayerPrefs::tapSec = 10;
    ASSERT_NO_FATAL_FAILURE(
        show({video(QStringLiteral("/videos/a.mp4")), video(QStringLiteral("/videos/b.mp4"))}));
    // Playback stands at 20 s when the keys arrive. That leaves room for a ten-second step either
    // way, and a step forward gives 00:30 in the time text.
    advance(20s, 1s);
    for (const Qt::Key k : GetParam().keys) {
        key(k);
    }
    GetParam().check(Seen{*fake, *state, fullscreenRequests});
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PlayerKeyTable,
    ::testing::Values(
        KeyCase{"SpacePauses",
                {Qt::Key_Space},
                [](const Seen& seen) {
                    EXPECT_FALSE(seen.player().state().playing);
                    // Twenty seconds of play have passed without input, far longer than the three
                    // seconds after which the controls hide, so it is the key that brought them
                    // back.
                    EXPECT_TRUE(seen.screenState().controlsVisible());
                }},
        KeyCase{"SpaceTwicePlaysAgain",
                {Qt::Key_Space, Qt::Key_Space},
                [](const Seen& seen) { EXPECT_TRUE(seen.player().state().playing); }},
        KeyCase{"EnterPauses",
                {Qt::Key_Return},
                [](const Seen& seen) { EXPECT_FALSE(seen.player().state().playing); }},
        KeyCase{"RightStepsForwardByTheTapSetting",
                {Qt::Key_Right},
                [](const Seen& seen) {
                    // Guards the call to last() below, which must not be made on an empty list.
                    ASSERT_FALSE(seen.player().mpvCommands().isEmpty());
                    // Entry 0 of a recorded command is its name and entry 1 the offset in seconds,
                    // written with three decimals. A setting of 10 therefore reads 10.000.
                    EXPECT_EQ(seen.player().mpvCommands().last().value(1),
                              QStringLiteral("10.000"));
                    // Checks the displayed position too: 20 s played plus the step of 10 s gives
                    // 00:30. The first five characters hold the position, and the rest of the text
                    // is ignored.
                    EXPECT_EQ(seen.screenState().controls()->timeText().left(5),
                              QStringLiteral("00:30"));
                }},
        KeyCase{"LeftStepsBack",
                {Qt::Key_Left},
                [](const Seen& seen) {
                    ASSERT_FALSE(seen.player().mpvCommands().isEmpty());
                    // The same relative command as for the right arrow, with the direction carried
                    // by the sign.
                    EXPECT_EQ(seen.player().mpvCommands().last().value(1),
                              QStringLiteral("-10.000"));
                }},
        KeyCase{"UpShowsTheControls",
                {Qt::Key_Up},
                [](const Seen& seen) {
                    EXPECT_TRUE(seen.screenState().controlsVisible());
                    EXPECT_TRUE(seen.screenState().cursorVisible());
                }},
        KeyCase{"FEntersFullscreen",
                {Qt::Key_F},
                [](const Seen& seen) {
                    EXPECT_TRUE(seen.screenState().fullscreen());
                    // Checks the request that reached the window as well as the screen's own flag,
                    // since either could change without the other.
                    EXPECT_EQ(seen.fullscreenAsked, QList<bool>{true});
                }},
        KeyCase{"FThenEscapeLeavesFullscreen",
                {Qt::Key_F, Qt::Key_Escape},
                [](const Seen& seen) {
                    EXPECT_FALSE(seen.screenState().fullscreen());
                    // The extra parentheses are needed: the preprocessor would take the comma
                    // between the braces as one between macro arguments.
                    EXPECT_EQ(seen.fullscreenAsked, (QList<bool>{true, false}));
                }},
        KeyCase{"EscapeDoesNothingWhileNotFullscreen",
                {Qt::Key_Escape},
                [](const Seen& seen) {
                    EXPECT_FALSE(seen.screenState().fullscreen());
                    // No request at all is expected, not even a repeated false, so Escape must
                    // look at the fullscreen state before it asks for anything.
                    EXPECT_TRUE(seen.fullscreenAsked.isEmpty());
                }},
        KeyCase{"MMutes",
                {Qt::Key_M},
                [](const Seen& seen) { EXPECT_EQ(seen.player().state().volume, 0); }},
        KeyCase{"NPlaysTheNextItem",
                {Qt::Key_N},
                [](const Seen& seen) {
                    EXPECT_EQ(seen.screenState().currentIndex(), 1);
                    // The screen's index moves to 1 while entry 0 of the player's own playlist
                    // becomes the second file, so the two indexes are not interchangeable.
                    EXPECT_EQ(seen.player().state().playlist.entries.value(0).location,
                              QStringLiteral("/videos/b.mp4"));
                }},
        KeyCase{"NThenPGoesBack",
                {Qt::Key_N, Qt::Key_P},
                [](const Seen& seen) { EXPECT_EQ(seen.screenState().currentIndex(), 0); }},
        KeyCase{"PAtTheFirstItemDoesNothing",
                {Qt::Key_P},
                [](const Seen& seen) {
                    EXPECT_EQ(seen.screenState().currentIndex(), 0);
                    // The one open is the one made when the page was shown. An unchanged index
                    // alone would not reveal that P had opened the same item again.
                    EXPECT_EQ(seen.player().calls().count(QStringLiteral("open")), 1);
                }}),
    testing_support::CaseName{});

TEST_F(PlayerScreenViewTest, TheControlsAndTheCursorHideAfterThreeSecondsAndComeBackWithTheMouse) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    QQuickItem* controls = findItem(page, QStringLiteral("controls"));
    ASSERT_NE(controls, nullptr);
    // Puts the pointer over the page first, so the test covers a pointer that rests there and not
    // one that was never inside the window.
    QTest::mouseMove(window.get(), QPoint(100, 100));
    settle();
    // A tenth of a second past the three-second delay, so the check does not fall on the boundary
    // itself.
    advance(3100ms);
    EXPECT_FALSE(state->controlsShown()) << "a still pointer does not keep the controls";
    // Hidden controls must be disabled as well, or a click on the bare picture could still press a
    // button nobody sees.
    EXPECT_FALSE(controls->isEnabled());
    QObject* hover = page->findChild<QObject*>(QStringLiteral("mouseHover"));
    ASSERT_NE(hover, nullptr);
    // The hover handler is looked up by object name and its shape read as a plain property, so the
    // value has to be compared as an integer.
    EXPECT_EQ(hover->property("cursorShape").toInt(), int(Qt::BlankCursor));
    // A different point from before, so that the pointer really moves.
    QTest::mouseMove(window.get(), QPoint(120, 110));
    settle();
    EXPECT_TRUE(state->controlsShown());
    EXPECT_EQ(hover->property("cursorShape").toInt(), int(Qt::ArrowCursor));
}

TEST_F(PlayerScreenViewTest, WhileLockedKeysStillActAndATapShowsTheUnlockButton) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    state->lock();
    // Locking leaves the unlock button up for a while. Waiting it out first means that the click
    // further down, and not the lock itself, is what shows the button.
    advance(3100ms);
    EXPECT_FALSE(state->unlockVisible());
    key(Qt::Key_Space);
    EXPECT_FALSE(fake->state().playing);
    // Space paused the video, yet while locked it must not reveal the controls as it does when
    // unlocked.
    EXPECT_FALSE(state->controlsShown());
    // Near the middle of the picture. While locked, a click here does no more than bring up the
    // unlock button; the lock is opened by the second click, on the button.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(400, 200));
    settle();
    EXPECT_TRUE(state->unlockVisible());
    QQuickItem* unlock = findItem(page, QStringLiteral("unlock"));
    ASSERT_NE(unlock, nullptr);
    // The button's centre is converted from its own coordinates to the window's, because the mouse
    // event is sent to the window. The test thus keeps working if the layout moves the button.
    const QPointF centre = unlock->mapToScene(QPointF(unlock->width() / 2, unlock->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    settle();
    EXPECT_FALSE(state->locked());
    EXPECT_TRUE(state->controlsShown());
}

TEST_F(PlayerScreenViewTest, AFailedItemShowsTheErrorViewWithItsTexts) {
    const PlayItem item = stream(QStringLiteral("https://example.org/404"));
    // Registered before the page is shown, because showing it opens the item and the fake has to
    // know by then that this one fails.
    fake->addMedia(item.id(), FakeMedia{.fails = true});
    ASSERT_NO_FATAL_FAILURE(show({item}));
    advance(800ms);
    QQuickItem* error = findItem(page, QStringLiteral("errorView"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    QQuickItem* title = findItem(page, QStringLiteral("errorTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Couldn't play this link"));
    QQuickItem* spinner = findItem(page, QStringLiteral("spinner"));
    ASSERT_NE(spinner, nullptr);
    // The spinner must give way to the error, or a failed item would still look as if it were
    // loading.
    EXPECT_FALSE(spinner->isVisible());
}

// The error view stands where the centre row would be: the row goes while it shows.
TEST_F(PlayerScreenViewTest, TheErrorViewTakesThePlaceOfTheCentreControls) {
    const PlayItem item = video(QStringLiteral("/videos/broken.mp4"));
    fake->addMedia(item.id(), FakeMedia{.fails = true});
    ASSERT_NO_FATAL_FAILURE(show({item}));
    // Looked up before the failure appears, so the same item can be checked after the change from
    // normal to failed.
    QQuickItem* centre = findItem(page, QStringLiteral("centreControls"));
    ASSERT_NE(centre, nullptr);
    advance(800ms);
    ASSERT_TRUE(state->errorVisible());
    QQuickItem* error = findItem(page, QStringLiteral("errorView"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(state->controlsShown()) << "the failed state shows the controls";
    EXPECT_FALSE(centre->isVisible());
    // Just the centre row makes room. The seek slider stays, so the error view must not hide the
    // controls as a whole.
    EXPECT_TRUE(findItem(page, QStringLiteral("seekSlider"))->isVisible());
}

TEST_F(PlayerScreenViewTest, ThePlayingScreenShowsTheCentreControls) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    QQuickItem* centre = findItem(page, QStringLiteral("centreControls"));
    ASSERT_NE(centre, nullptr);
    EXPECT_FALSE(state->errorVisible());
    EXPECT_TRUE(centre->isVisible());
}

// The player draws in the dark theme whatever the mode, its plain menus included.
TEST_F(PlayerScreenViewTest, TheSpeedMenuIsDarkInTheLightTheme) {
    AppTheme::setMode(AppThemeMode::Light);
    // The theme mode is shared by the whole program, so it is put back even when an ASSERT leaves
    // the test early. Otherwise later tests would run in the light theme.
    const auto restore = qScopeGuard([] { AppTheme::setMode(AppThemeMode::Dark); });
    if (QVariantAnimation& move = AppTheme::colorAnimation();
        move.state() != QAbstractAnimation::Stopped) {
        // A mode change blends the colours over time. Jumping to the end of a running blend makes
        // the colours read below the final ones and not a mixture.
        move.setCurrentTime(move.duration());
    }
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    QObject* menu = page->findChild<QObject*>(QStringLiteral("speedMenu"));
    ASSERT_NE(menu, nullptr);
    const auto* fill = menu->property("background").value<QObject*>();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->property("color").value<QColor>(), AppTheme::darkGlass().menu());
    // Shows that the check above means something: if the two palettes had the same menu colour, it
    // would pass in either theme.
    EXPECT_NE(AppTheme::darkGlass().menu(), AppTheme::glass().menu());
    QQuickItem* entry = nullptr;
    // The menu is known here just as a QObject, so its method is called by name. If the call
    // fails, entry stays null and the next line catches it.
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, 0));
    ASSERT_NE(entry, nullptr);
    const auto* text = entry->property("contentItem").value<QObject*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("color").value<QColor>(), AppTheme::dark().onSurface);
}

TEST_F(PlayerScreenViewTest, ThePlayerScreenClosesThroughItsBackButtonOnlyOutsideFullscreen) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    int closes = 0;
    // Counts the signal itself, because the return value of maybePop alone would not show how
    // often the page asked to be closed.
    QObject::connect(state, &PlayerScreenState::popRequested, [&] { ++closes; });
    key(Qt::Key_F);
    // The first way back is spent on leaving fullscreen and closes nothing. No key is sent before
    // the second call, which then succeeds, so this call must have ended fullscreen itself.
    EXPECT_FALSE(state->maybePop());
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(state->maybePop());
    EXPECT_EQ(closes, 1);
}

TEST_F(PlayerScreenViewTest, ALibraryVideoDeletedSinceTheScanSaysFileNotFoundAndCloses) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("gone.mp4"));
    QFile made(path);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    // Closed before the removal below, since Windows refuses to delete a file that is still open.
    made.close();
    // Built while the file exists and kept after it is gone, which is the state a finished scan is
    // in when a file is deleted behind its back.
    const DesktopAssetPtr asset = DesktopAsset::fromDetails(path, 0, 0, {}, false);
    ASSERT_TRUE(QFile::remove(path));
    // Watching starts before the page is shown, because the message may be sent during the call
    // that shows it and a spy does not see earlier signals.
    QSignalSpy messages(&Snackbars::instance(), &Snackbars::message);

    ASSERT_NO_FATAL_FAILURE(show({PlayItem::asset(asset)}));
    // Bounded generously: on a loaded machine the page and its first frames under the sanitizers
    // have taken past the default five seconds.
    ASSERT_TRUE(testing_support::waitUntil([&] { return closeRequests->count() > 0; },
                                           std::chrono::seconds(20)));
    // The wait ends at the first request, so the exact count is checked apart from it. A second
    // request could close the page underneath as well.
    EXPECT_EQ(closeRequests->count(), 1);
    ASSERT_EQ(messages.count(), 1) << "the screen's message reached no snackbar";
    EXPECT_EQ(messages.first().first().toString(), QStringLiteral("File not found"));
    // The missing file is noticed before the player is involved, so the player never receives a
    // path it cannot open.
    EXPECT_EQ(calls(QStringLiteral("open")), 0);
}

// The player screen pushed through the navigator into the window's page stack, as the program
// shows it.
class PlayerStackViewTest : public PlayerScreenViewTest {
protected:
    // Builds the window, engine and page stack by hand in place of the fixture's usual show. Run
    // it under ASSERT_NO_FATAL_FAILURE, because a failed ASSERT returns from this function alone
    // and the test would go on with null pointers.
    void showStack() {
        engine = std::make_unique<QQmlEngine>();
        // Lets the import of Vexalune in the text below be found among the resources built into
        // the program.
        engine->addImportPath(QStringLiteral("qrc:/"));
        window = std::make_unique<QQuickWindow>();
        window->resize(800, 450);
        QQmlComponent component(engine.get());
        // The stack starts with an empty item that stands for the home screen, so its depth is 1
        // before anything is pushed. NavigatorHost ties this stack to the navigator, and without
        // it a push would have no stack to act on.
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Vexalune\n"
                          "Item {\n"
                          "    anchors.fill: parent\n"
                          "    StackView { id: stack; objectName: \"stack\"; anchors.fill: parent;"
                          " initialItem: Item {} }\n"
                          "    NavigatorHost { stack: stack }\n"
                          "}\n",
                          QUrl());
        // A mistake in the inline QML shows up here with its message, not as a null item further
        // down.
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_NE(root, nullptr);
        // This sets the visual parent, which is what puts the item on the screen. It does not pass
        // on ownership, so root still deletes the item.
        root->setParentItem(window->contentItem());
        window->show();
        // A window that is not yet exposed may draw nothing, and the tests here depend on the page
        // really drawing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        stack = find(QStringLiteral("stack"));
        ASSERT_NE(stack, nullptr);
    }

    // Pushes the player screen on the item and waits until it has loaded.
    void pushScreen(const PlayItem& item) {
        // The task is kept because it finishes when the page is popped, not when it is shown.
        // Waiting for it here would block for as long as the page is open.
        pushed.emplace(Navigator::instance().push(
            QStringLiteral("PlayerScreen"),
            {{QStringLiteral("items"), PlayerScreenState::itemsValue({item})},
             {QStringLiteral("startIndex"), 0}}));
        // The empty home item plus the player make two. The current item is read after this, since
        // before the push lands it would still be the home item.
        ASSERT_TRUE(testing_support::waitUntil([&] { return depth() == 2; }));
        shown = stack->property("currentItem").value<QQuickItem*>();
        ASSERT_TRUE(shown);
        // The state comes from the page the navigator created, so the fixture's pointer is set
        // here by hand and has to be cleared by hand once that page is gone.
        state = shown->property("screenState").value<PlayerScreenState*>();
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(testing_support::waitUntil([&] { return !state->loading(); }));
    }

    // Asks the stack view itself, not the navigator, so the tests see what the window shows. It
    // needs showStack to have run.
    int depth() const { return stack->property("depth").toInt(); }

    QQuickItem* stack = nullptr;
    // Becomes null by itself when the page is destroyed, which is how the tests tell a page that
    // has left the stack from one that is really gone.
    QPointer<QQuickItem> shown;
    // Optional because there is nothing to hold until pushScreen runs. A test that closes the page
    // moves the task out and runs it to its end.
    std::optional<QCoro::Task<QVariant>> pushed;
};

// Every way back goes through the back guard: here the window's own, through the navigator.
TEST_F(PlayerStackViewTest, TheNavigatorsWayBackAsksTheBackGuardFirst) {
    ASSERT_NO_FATAL_FAILURE(showStack());
    ASSERT_NO_FATAL_FAILURE(pushScreen(video(QStringLiteral("/videos/a.mp4"))));
    Navigator& navigator = Navigator::instance();

    testing_support::runTask(state->setFullscreen(true));
    // The first way back is refused by the page, which leaves fullscreen instead. The depth stays
    // at 2, and the requests read true, then false.
    navigator.pop();
    settle();
    EXPECT_EQ(depth(), 2) << "the back guard was not asked";
    EXPECT_FALSE(state->fullscreen());
    EXPECT_EQ(fullscreenRequests, (QList<bool>{true, false}));

    state->lock();
    // Waits until the unlock button has gone away again, so that finding it after the next pop
    // proves the refused pop brought it back.
    advance(ControlsVisibility::kUnlockDelay + 100ms);
    navigator.pop();
    settle();
    EXPECT_EQ(depth(), 2);
    EXPECT_TRUE(state->unlockVisible());

    state->unlock();
    navigator.pop();
    // Waits for both: the depth drops when the stack lets go of the page, but the page itself may
    // live on until a transition or a deferred deletion is over.
    ASSERT_TRUE(testing_support::waitUntil([&] { return depth() == 1 && shown.isNull(); }));
    // The state was read from a page that no longer exists, so the pointer must not be followed
    // again by the fixture.
    state = nullptr;
    // With the page closed the push can finish. Running it to its end here shows that a caller
    // waiting for the page's result would be released.
    testing_support::runTask(std::move(*pushed));
    EXPECT_EQ(navigator.depth(), 1);
}

// A file opened from outside while a video plays closes every page above the home screen at
// once: the player stops then, while its page still draws, as it does through the back guard
// (stopped after its video item has gone, libmpv would first wait out the undrawn frames).
TEST_F(PlayerStackViewTest, ThePopToTheFirstPageStopsThePlayerWhileThePageStillDraws) {
    ASSERT_NO_FATAL_FAILURE(showStack());
    const PlayItem a = video(QStringLiteral("/videos/a.mp4"));
    ASSERT_NO_FATAL_FAILURE(pushScreen(a));
    advance(2s);
    // Counted before the pop and compared as a difference, since opening and playing may already
    // have stopped the player some number of times.
    const int stopsBefore = calls(QStringLiteral("stop"));

    Navigator::instance().popToRoot();
    // Checked right after the call with no event processing between, so the stop must happen
    // inside popToRoot and not later when the page is destroyed.
    EXPECT_EQ(calls(QStringLiteral("stop")), stopsBefore + 1) << "the player was not stopped";
    EXPECT_TRUE(handler->released());
    EXPECT_FALSE(state->ownsPlayer());
    // The other half of the order: the page still exists at the moment the player has stopped and
    // been released.
    EXPECT_TRUE(shown) << "the page went before the player stopped";

    ASSERT_TRUE(testing_support::waitUntil([&] { return depth() == 1 && shown.isNull(); }));
    state = nullptr;
    testing_support::runTask(std::move(*pushed));
    // Destroying the page runs its own clean-up, which must notice that the player was already
    // given up and leave it alone.
    EXPECT_EQ(calls(QStringLiteral("stop")), stopsBefore + 1)
        << "the page's end stops nothing more";
}

// ---- gestures over the picture, with real input ----

// A clip being saved shows its progress over the picture until its outcome.
class PlayerClipViewTest : public PlayerScreenViewTest {
protected:
    void SetUp() override {
        PlayerScreenViewTest::SetUp();
        // Starts from the usual services and replaces just the clip functions, so the rest of the
        // page behaves as in the other tests.
        PlayerScreenServices s = services();
        s.cutsClips = [] { return true; };
        s.saveClip =
            [this](QString, std::chrono::milliseconds, std::chrono::milliseconds, QString,
                   std::function<void(double)> progress) -> QCoro::Task<std::optional<QString>> {
            // Keeps the callback so the test can report progress at a moment it chooses. The
            // coroutine then waits at the gate, which holds the save in progress until the test
            // opens it and the path is returned.
            cutProgress = progress;
            co_await gate.wait();
            co_return u"/videos/Vexalune/a 00-00-05.mp4"_qs;
        };
        // Shared after the base SetUp, which has already shared services without these functions.
        // In the other order the base would replace them.
        PlayerScreenState::setSharedForTesting(handler.get(), &s);
    }

    // Empty until a save has been asked for, so the test also uses it to see whether the request
    // arrived.
    std::function<void(double)> cutProgress;
    // Opened by the test to let the pending save finish. Until then the clip counts as still being
    // cut.
    testing_support::Gate gate;
};

TEST_F(PlayerClipViewTest, TheClipsProgressShowsWhileItIsCutAndGoesWithItsOutcome) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    fake->jumpTo(5s);
    settle();
    // The clip is taken from the loop, which is marked by one cycle at 5 s and another at 9 s.
    // Settling after each jump lets the controls learn the new position before it is marked.
    state->controls()->cycleLoop();
    fake->jumpTo(9s);
    settle();
    state->controls()->cycleLoop();
    QQuickItem* box = findItem(page, QStringLiteral("clipProgress"));
    QQuickItem* bar = findItem(page, QStringLiteral("clipProgressBar"));
    // Both items exist before a save starts and are just hidden, so the same pointers serve for
    // the whole test.
    ASSERT_TRUE(box && bar);
    EXPECT_FALSE(box->isVisible());

    state->saveClip();
    settle();
    ASSERT_TRUE(cutProgress) << "the clip was not asked for";
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(bar->property("value").toDouble(), 0.0);
    // Reported while the save is held at the gate, so the bar must follow the callback and not
    // wait for the result.
    cutProgress(0.4);
    settle();
    EXPECT_DOUBLE_EQ(bar->property("value").toDouble(), 0.4);
    gate.open();
    settle();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(Snackbars::instance().last(), u"Saved to Movies/Vexalune"_qs);
}

class PlayerGesturesViewTest : public PlayerScreenViewTest {
protected:
    // Seeks reach the fake by two routes. This counts direct seek calls, the kind a finished drag
    // makes; steps from keys and double clicks go out as mpv commands and are collected by
    // relativeSeeks.
    int seekCalls() const { return calls(QStringLiteral("seek")); }
    QList<QStringList> relativeSeeks() const {
        QList<QStringList> seeks;
        for (const QStringList& command : fake->mpvCommands()) {
            // value(0) gives an empty string for an empty command, so the filter needs no length
            // check.
            if (command.value(0) == u"seek") {
                seeks.append(command);
            }
        }
        return seeks;
    }
    // Past the platform's double-click interval, so the next click starts a new count.
    void pauseBetweenClicks() {
        QTest::qWait(qGuiApp->styleHints()->mouseDoubleClickInterval() + 50);
    }
};

TEST_F(PlayerGesturesViewTest, AMouseDragSeeksOnlyWhenReleased) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"), 600s)}));
    state->controls()->playPause(); // paused, so the position holds still
    settle();
    const auto from = fake->state().position;
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(100, 220));
    // Forty small moves instead of one jump, so the gesture can be recognised along the way and
    // then followed. The drift of two pixels downwards keeps the drag clearly horizontal but not
    // perfectly straight.
    for (int x = 110; x <= 500; x += 10) {
        QTest::mouseMove(window.get(), QPoint(x, 222));
    }
    settle();
    EXPECT_TRUE(state->gestures()->seeking());
    EXPECT_TRUE(findItem(page, QStringLiteral("seekIndicator")));
    EXPECT_EQ(seekCalls(), 0) << "only the preview follows the drag";
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(500, 222));
    settle();
    // One seek for the whole drag, made at the release. Seeking on each move would have sent
    // dozens.
    EXPECT_EQ(seekCalls(), 1);
    // 400 of 800 pixels: half of two minutes.
    EXPECT_EQ(fake->state().position, from + 60s);
    EXPECT_FALSE(state->gestures()->seeking());
}

// A drag over the picture, by mouse or by touch, with the controls shown when it starts: once
// the drag is a seek or a volume change the controls go and leave its indicator uncovered, and
// the pointer's movement during the drag doesn't bring them back.
struct DragCase {
    const char* name;
    // Chooses the input for press, move and release alike. Touch has no hovering pointer, so the
    // last check of the test applies to the mouse alone.
    bool touch;
    QPoint from;
    QPoint to;
    // Object name of the item that must be on the page while the drag goes on.
    const char* indicator;
};

class PlayerDragViewTest : public PlayerGesturesViewTest,
                           public ::testing::WithParamInterface<DragCase> {};

TEST_P(PlayerDragViewTest, TheControlsLeaveTheIndicatorUncovered) {
    const DragCase& drag = GetParam();
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"), 600s)}));
    state->controls()->playPause();
    settle();
    // Static, so the device is made once and shared by all the touch cases in the table.
    static QPointingDevice* touch = QTest::createTouchDevice();
    const auto press = [&](QPoint at) {
        if (drag.touch) {
            // The temporary sequence sends its event when it is destroyed at the end of the
            // statement, so each of these lines delivers one touch event.
            QTest::touchEvent(window.get(), touch).press(0, at);
        } else {
            // Brings the pointer to the spot before pressing, as a real mouse would, so that the
            // press does not also count as a sudden move.
            QTest::mouseMove(window.get(), at);
            QTest::mousePress(window.get(), Qt::LeftButton, {}, at);
        }
    };
    const auto move = [&](QPoint at) {
        if (drag.touch) {
            QTest::touchEvent(window.get(), touch).move(0, at);
        } else {
            QTest::mouseMove(window.get(), at);
        }
    };
    const auto release = [&](QPoint at) {
        if (drag.touch) {
            QTest::touchEvent(window.get(), touch).release(0, at);
        } else {
            QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at);
        }
    };
    press(drag.from);
    settle();
    // The test is about controls that go away, so it proves nothing unless they are shown when the
    // drag starts.
    ASSERT_TRUE(state->controlsShown());
    for (int step = 1; step <= 20; ++step) {
        // Multiplying before dividing makes the last step land exactly on the end point. From
        // (100, 220) to (500, 222), step 10 gives (300, 221) and step 20 gives (500, 222).
        move(drag.from + (drag.to - drag.from) * step / 20);
        settle(4);
    }
    settle();
    EXPECT_TRUE(findItem(page, QString::fromLatin1(drag.indicator)));
    EXPECT_FALSE(state->controlsShown()) << "the controls would cover the indicator";
    QQuickItem* controls = findItem(page, QStringLiteral("controls"));
    ASSERT_NE(controls, nullptr);
    EXPECT_FALSE(controls->isEnabled());
    release(drag.to);
    settle();
    EXPECT_FALSE(state->controlsShown()) << "the release shows nothing by itself";
    if (!drag.touch) {
        // Five pixels away from the release point, so it counts as movement after the drag.
        QTest::mouseMove(window.get(), drag.to + QPoint(5, 5));
        settle();
        EXPECT_TRUE(state->controlsShown()) << "the mouse shows them again after the drag";
    }
}

// The sideways drags seek. The vertical ones start in the right part of the window for the volume
// and in the left part for the brightness, and those two share one indicator.
INSTANTIATE_TEST_SUITE_P(
    Drags, PlayerDragViewTest,
    ::testing::Values(
        DragCase{"MouseSeek", false, QPoint(100, 220), QPoint(500, 222), "seekIndicator"},
        DragCase{"MouseVolume", false, QPoint(650, 120), QPoint(652, 320), "levelIndicator"},
        DragCase{"TouchSeek", true, QPoint(100, 220), QPoint(500, 222), "seekIndicator"},
        DragCase{"TouchBrightness", true, QPoint(150, 120), QPoint(152, 320), "levelIndicator"}),
    testing_support::CaseName{});

TEST_F(PlayerGesturesViewTest, OneClickTogglesTheControlsOnceAfterTheDoubleClickInterval) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"), 600s)}));
    // Gives the toggle a known start, so that hidden is the expected result of exactly one toggle.
    ASSERT_TRUE(state->controlsVisible());
    // Clear of the controls' buttons.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(650, 150));
    settle();
    EXPECT_TRUE(state->controlsVisible()) << "a second click may still come";
    advance(kDoubleTapInterval + 50ms, 10ms);
    EXPECT_FALSE(state->controlsVisible());
    // Long enough for a late second toggle to show itself, which would bring the controls back.
    advance(1s);
    EXPECT_FALSE(state->controlsVisible()) << "toggled once";
}

TEST_F(PlayerGesturesViewTest, ADoubleClickInTheLeftThirdSeeksBackByTheStep) {
    PlayerPrefs::tapSec = 10;
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"), 600s)}));
    // Leaves room to go back ten seconds without reaching the start, and outlasts the delay after
    // which the controls hide. Controls seen at the end were therefore shown by the double click.
    advance(30s, 1s);
    // The left third of 800 pixels ends at about 266, so x = 100 is well inside it.
    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(100, 150));
    settle();
    advance(kDoubleTapInterval + 50ms, 10ms);
    const QList<QStringList> seeks = relativeSeeks();
    ASSERT_EQ(seeks.size(), 1);
    EXPECT_EQ(seeks.first().value(1), QStringLiteral("-10.000"));
    EXPECT_TRUE(state->controlsVisible()) << "shown briefly, not toggled";
}

TEST_F(PlayerGesturesViewTest, ATwoFingerPinchZoomsAndAMiddleDoubleClickResetsIt) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"), 600s)}));
    static QPointingDevice* touch = QTest::createTouchDevice();
    // Both fingers go down in one event, since the two presses are chained on one sequence. They
    // start 100 pixels apart.
    QTest::touchEvent(window.get(), touch).press(0, QPoint(350, 225)).press(1, QPoint(450, 225));
    settle();
    for (int step = 1; step <= 30; ++step) {
        // Each step moves each finger five pixels outwards, so after 30 steps they stand at 200
        // and 600.
        QTest::touchEvent(window.get(), touch)
            .move(0, QPoint(350 - 5 * step, 225))
            .move(1, QPoint(450 + 5 * step, 225));
        settle(4);
    }
    EXPECT_FALSE(state->controlsShown()) << "the pinch has the picture to itself";
    QTest::touchEvent(window.get(), touch)
        .release(0, QPoint(200, 225))
        .release(1, QPoint(600, 225));
    settle();
    // Apart from 100 to 400 pixels; the pinch counts from where it was recognised.
    EXPECT_GT(state->gestures()->zoom(), 1.8);
    // The fingers spread to four times their first distance, so 4.0 is the most the zoom can
    // reach. It ends lower when the gesture is recognised a few steps in.
    EXPECT_LE(state->gestures()->zoom(), 4.0);
    EXPECT_EQ(seekCalls(), 0);
    // Two fingers moving sideways could be taken for a drag or for taps, so both seek routes must
    // stay unused.
    EXPECT_TRUE(relativeSeeks().isEmpty());

    pauseBetweenClicks();
    // x = 400 lies in the middle third, where a double click resets the zoom and does not seek, as
    // the last check confirms.
    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(400, 120));
    settle();
    EXPECT_DOUBLE_EQ(state->gestures()->zoom(), 1.0);
    EXPECT_TRUE(relativeSeeks().isEmpty());
}

TEST_F(PlayerGesturesViewTest, ALongPressPlaysFasterUntilReleased) {
    PlayerPrefs::holdSpeed = 2.0;
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"), 600s)}));
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(650, 150));
    // The press is held in real time until the gesture reports itself, with no fixed sleep, so a
    // slow machine does not fail the test as long as it takes under three seconds.
    ASSERT_TRUE(testing_support::waitUntil([&] { return state->gestures()->holding(); }, 3s));
    settle();
    EXPECT_DOUBLE_EQ(fake->state().rate, 2.0);
    QQuickItem* pill = findItem(page, QStringLiteral("holdPill"));
    EXPECT_TRUE(pill);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(650, 150));
    settle();
    EXPECT_FALSE(state->gestures()->holding());
    EXPECT_DOUBLE_EQ(fake->state().rate, 1.0);
    // A tap acts once the double-tap interval is over. Waiting past it ensures that a release
    // wrongly taken for a tap would have hidden the controls by now.
    advance(kDoubleTapInterval + 50ms, 10ms);
    EXPECT_TRUE(state->controlsVisible()) << "a long press is no tap";
}

// ---- the menu in a window with its popup host ----

// The real sheet presenter, over the window's popup host, in a window tall enough that the
// whole menu shows without scrolling.
class PlayerMenuViewTest : public PlayerScreenViewTest {
protected:
    // Runs after the base constructor and so replaces its smaller size before SetUp makes use of
    // it.
    PlayerMenuViewTest() { windowSize = QSize(800, 1400); }

    void SetUp() override {
        PlayerScreenViewTest::SetUp();
        // Shared after the base SetUp, so these services replace the recording ones and opening
        // the menu creates real sheets in the window.
        share(windowServices());
    }
};

TEST_F(PlayerMenuViewTest, TheMenuShowsItsRowsActsInPlaceAndGivesTheKeysBack) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"), 600s)}));
    state->openMenu();
    QQuickItem* aspect = waitFor(QStringLiteral("menuAspect"));
    ASSERT_TRUE(aspect);
    ASSERT_TRUE(waitFor(QStringLiteral("menuBookmarks")));
    EXPECT_FALSE(find(QStringLiteral("menuQueue"))->isVisible())
        << "one item: no queue row";
    // Wait for the sheet to settle in place, then step the aspect.
    QTest::qWait(400);
    click(aspect);
    EXPECT_EQ(PlayerPrefs::aspect, 1);
    EXPECT_EQ(state->picture()->aspectLabel(), QStringLiteral("Fill (crop)"));

    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(testing_support::waitUntil([&] { return state->sheets()->openSheets() == 0; }, 3s));
    settle();
    QQuickItem* keys = findItem(page, QStringLiteral("playerKeys"));
    // Closing the sheet and getting the focus back are waited for separately, because the count of
    // open sheets may reach zero before the focus has returned.
    ASSERT_TRUE(testing_support::waitUntil([&] { return keys->hasActiveFocus(); }, 2s));
    QTest::keyClick(window.get(), Qt::Key_Space);
    settle();
    EXPECT_FALSE(fake->state().playing) << "Space works again without a click";
}

TEST_F(PlayerMenuViewTest, EachSheetOpensFromTheMenu) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"), 600s),
                                          video(QStringLiteral("/videos/b.mp4"), 600s)}));
    // These rows close the menu as they open their sheet, so one Escape at the end of each round
    // leaves nothing open. The sleep row below behaves differently and is tested apart.
    for (const char* sheetRow : {"menuQueue", "menuPicture", "menuBookmarks"}) {
        state->openMenu();
        QQuickItem* row = waitFor(QString::fromLatin1(sheetRow));
        ASSERT_TRUE(row) << sheetRow;
        QTest::qWait(400);
        click(row);
        // Picks an item that exists just in the sheet the row should open. The names are compared
        // as string_view because == on two char pointers compares addresses, not text.
        const char* content = std::string_view(sheetRow) == "menuQueue"     ? "queueRow1"
                              : std::string_view(sheetRow) == "menuPicture" ? "pictureReset"
                                                                            : "bookmarkAdd";
        EXPECT_TRUE(waitFor(QString::fromLatin1(content))) << sheetRow;
        QTest::qWait(300);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        ASSERT_TRUE(
            testing_support::waitUntil([&] { return state->sheets()->openSheets() == 0; }, 3s))
            << sheetRow;
        settle();
    }
    state->openMenu();
    QQuickItem* sleep = waitFor(QStringLiteral("menuSleep"));
    ASSERT_TRUE(sleep);
    QTest::qWait(400);
    click(sleep);
    QQuickItem* thirty = waitFor(QStringLiteral("sleep30"));
    ASSERT_TRUE(thirty);
    QTest::qWait(400);
    click(thirty);
    EXPECT_EQ(state->sleepTimer()->label(), QStringLiteral("30 min left"));
    // The sleep sheet stood over the menu, which shows the new label and closes last.
    ASSERT_TRUE(testing_support::waitUntil([&] { return state->sheets()->openSheets() == 1; }, 3s));
    QTest::qWait(300);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(testing_support::waitUntil([&] { return state->sheets()->openSheets() == 0; }, 3s));
}

TEST_F(PlayerMenuViewTest, ARowThatLeadsElsewhereOpensItsSheetAsTheMenuSlidesAway) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"), 600s),
                                          video(QStringLiteral("/videos/b.mp4"), 600s)}));
    state->openMenu();
    QQuickItem* row = waitFor(QStringLiteral("menuQueue"));
    ASSERT_TRUE(row);
    QTest::qWait(400);
    const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    // Sent straight to the window with no settling afterwards, because the two checks that follow
    // must see the state inside the click's own handling.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    // Before any turn of the event loop: the queue sheet is there, the menu not yet gone.
    EXPECT_TRUE(find(QStringLiteral("queueSheet")));
    EXPECT_TRUE(find(QStringLiteral("playerMenu")));
    // The count falls from two sheets to one when the menu has finished sliding away, and the one
    // left is the queue.
    ASSERT_TRUE(testing_support::waitUntil([&] { return state->sheets()->openSheets() == 1; }, 3s))
        << "the menu closes under the queue sheet";
    settle();
    EXPECT_TRUE(find(QStringLiteral("queueRow1")));
    QTest::qWait(300);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(testing_support::waitUntil([&] { return state->sheets()->openSheets() == 0; }, 3s));
    settle();
    QQuickItem* keys = findItem(page, QStringLiteral("playerKeys"));
    EXPECT_TRUE(testing_support::waitUntil([&] { return keys->hasActiveFocus(); }, 2s));
}

// The pointer moving over the page while a sheet is open leaves the keys with the sheet.
TEST_F(PlayerMenuViewTest, MouseMovementKeepsTheKeysWithAnOpenSheet) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"), 600s)}));
    state->openMenu();
    ASSERT_TRUE(waitFor(QStringLiteral("menuAspect")));
    QTest::qWait(400);
    QQuickItem* keys = findItem(page, QStringLiteral("playerKeys"));
    ASSERT_NE(keys, nullptr);
    // Confirms that the sheet took the focus in the first place, as otherwise the checks after the
    // mouse movement would prove nothing.
    ASSERT_FALSE(keys->hasActiveFocus());
    for (int step = 0; step < 10; ++step) {
        // Ten moves from (100, 60) to (460, 150), across the page, where movement normally brings
        // the controls back.
        QTest::mouseMove(window.get(), QPoint(100 + 40 * step, 60 + 10 * step));
        settle(4);
    }
    settle();
    EXPECT_FALSE(keys->hasActiveFocus()) << "the sheet keeps the keys";
    // The left arrow would step the video back if the page had the keys. Both seek routes are
    // checked, as a step goes out as an mpv command and not as a direct seek call.
    QTest::keyClick(window.get(), Qt::Key_Left);
    settle();
    EXPECT_EQ(calls(QStringLiteral("seek")), 0);
    for (const QStringList& command : fake->mpvCommands()) {
        EXPECT_NE(command.value(0), QStringLiteral("seek")) << "the arrow went to the player";
    }
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(testing_support::waitUntil([&] { return state->sheets()->openSheets() == 0; }, 3s));
    EXPECT_TRUE(testing_support::waitUntil([&] { return keys->hasActiveFocus(); }, 2s));
}

// The picture sheet's titles follow their sliders.
TEST_F(PlayerMenuViewTest, ThePictureSheetsTitlesFollowTheirSliders) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"), 600s)}));
    // Opens the sheet directly without going through the menu. The task ends when the sheet
    // closes, so it is kept and run to its end after the Escape.
    QCoro::Task<void> shown = state->sheets()->act(PlayerMenu::PictureAndSync);
    QQuickItem* slider = waitFor(QStringLiteral("adjustment0"));
    ASSERT_TRUE(slider);
    QTest::qWait(400);
    // Three quarters along: about +50.
    const QPointF at = slider->mapToScene(QPointF(slider->width() * 0.75, slider->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, at.toPoint());
    settle();
    const int brightness = state->picture()->brightness();
    // A loose bound, since the handle's width shifts the exact value. The title is then compared
    // with the value actually reached, not with a fixed number.
    EXPECT_GT(brightness, 20);
    QQuickItem* title = find(QStringLiteral("adjustmentTitle0"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Brightness  %1").arg(brightness));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(testing_support::waitUntil([&] { return state->sheets()->openSheets() == 0; }, 3s));
    // Bounded, so a sheet that closes without finishing its task fails the test instead of hanging
    // it.
    testing_support::runTask(std::move(shown), 3s);
}

} // namespace
} // namespace player_test
