// The player screen's view under the software renderer: the key table sent as key presses to
// the window, the lock layer, the error view and the mouse cursor.

#include "tests/app/player/player_screen_fixture.h"

#include "app/library/desktop_asset.h"
#include "app/look/app_theme.h"
#include "app/look/snackbars.h"
#include "app/player/player_prefs.h"
#include "app/shell/navigator.h"

#include "support/case_name.h"
#include "support/find_item.h"
#include "support/run_task.h"

#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace player_test {
namespace {

using testing_support::findItem;

class PlayerScreenViewTest : public PlayerScreenTest {
protected:
    static void SetUpTestSuite() {
        static const bool chosen = [] {
            QQuickWindow::setSceneGraphBackend(QStringLiteral("software"));
            return true;
        }();
        Q_UNUSED(chosen);
    }

    void SetUp() override {
        PlayerScreenTest::SetUp();
        const PlayerScreenServices shared = services();
        PlayerScreenState::setSharedForTesting(handler.get(), &shared);
    }

    void TearDown() override {
        closeRequests.reset();
        page.reset();
        window.reset();
        engine.reset();
        settle();
        PlayerScreenState::setSharedForTesting(nullptr, nullptr);
        PlayerScreenTest::TearDown();
    }

    void show(const QList<PlayItem>& items, int start = 0) {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        window = std::make_unique<QQuickWindow>();
        window->resize(800, 450);
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Vexalune\nPlayerScreen {}", QUrl());
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        QObject* created = component.createWithInitialProperties(
            {{QStringLiteral("items"), PlayerScreenState::itemsValue(items)},
             {QStringLiteral("startIndex"), start}});
        ASSERT_NE(created, nullptr) << component.errorString().toStdString();
        page.reset(qobject_cast<QQuickItem*>(created));
        ASSERT_NE(page, nullptr);
        closeRequests = std::make_unique<QSignalSpy>(page.get(), SIGNAL(closeRequested()));
        page->setParentItem(window->contentItem());
        page->setSize(QSizeF(800, 450));
        window->show();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
        state = page->property("screenState").value<PlayerScreenState*>();
        ASSERT_NE(state, nullptr);
    }

    void key(Qt::Key k) {
        QTest::keyClick(window.get(), k);
        settle();
    }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> page;
    // The page's requests to close (no page stack holds it here).
    std::unique_ptr<QSignalSpy> closeRequests;
    PlayerScreenState* state = nullptr;
};

TEST_F(PlayerScreenViewTest, TheKeysFocusHolderHasTheFocusWhenTheScreenShows) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    QQuickItem* keys = findItem(page.get(), QStringLiteral("playerKeys"));
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->hasActiveFocus());
    EXPECT_FALSE(state->loading());
}

// What a key case looks at after its keys.
struct Seen {
    FakeMediaPlayer& fake;
    PlayerScreenState& screen;
    const QList<bool>& fullscreenAsked;
    FakeMediaPlayer& player() const { return fake; }
    PlayerScreenState& screenState() const { return screen; }
};

struct KeyCase {
    const char* name;
    QList<Qt::Key> keys;
    std::function<void(const Seen&)> check;
};

class PlayerKeyTable : public PlayerScreenViewTest,
                       public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PlayerKeyTable, ActsAsTheTableSays) {
    PlayerPrefs::tapSec = 10;
    ASSERT_NO_FATAL_FAILURE(
        show({video(QStringLiteral("/videos/a.mp4")), video(QStringLiteral("/videos/b.mp4"))}));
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
                    ASSERT_FALSE(seen.player().mpvCommands().isEmpty());
                    EXPECT_EQ(seen.player().mpvCommands().last().value(1),
                              QStringLiteral("10.000"));
                    EXPECT_EQ(seen.screenState().controls()->timeText().left(5),
                              QStringLiteral("00:30"));
                }},
        KeyCase{"LeftStepsBack",
                {Qt::Key_Left},
                [](const Seen& seen) {
                    ASSERT_FALSE(seen.player().mpvCommands().isEmpty());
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
                    EXPECT_EQ(seen.fullscreenAsked, QList<bool>{true});
                }},
        KeyCase{"FThenEscapeLeavesFullscreen",
                {Qt::Key_F, Qt::Key_Escape},
                [](const Seen& seen) {
                    EXPECT_FALSE(seen.screenState().fullscreen());
                    EXPECT_EQ(seen.fullscreenAsked, (QList<bool>{true, false}));
                }},
        KeyCase{"EscapeDoesNothingWhileNotFullscreen",
                {Qt::Key_Escape},
                [](const Seen& seen) {
                    EXPECT_FALSE(seen.screenState().fullscreen());
                    EXPECT_TRUE(seen.fullscreenAsked.isEmpty());
                }},
        KeyCase{"MMutes",
                {Qt::Key_M},
                [](const Seen& seen) { EXPECT_EQ(seen.player().state().volume, 0); }},
        KeyCase{"NPlaysTheNextItem",
                {Qt::Key_N},
                [](const Seen& seen) {
                    EXPECT_EQ(seen.screenState().currentIndex(), 1);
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
                    EXPECT_EQ(seen.player().calls().count(QStringLiteral("open")), 1);
                }}),
    testing_support::CaseName{});

TEST_F(PlayerScreenViewTest, TheControlsAndTheCursorHideAfterThreeSecondsAndComeBackWithTheMouse) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    QQuickItem* controls = findItem(page.get(), QStringLiteral("controls"));
    ASSERT_NE(controls, nullptr);
    QTest::mouseMove(window.get(), QPoint(100, 100));
    settle();
    advance(3100ms);
    EXPECT_FALSE(state->controlsShown()) << "a still pointer does not keep the controls";
    EXPECT_FALSE(controls->isEnabled());
    QObject* hover = page->findChild<QObject*>(QStringLiteral("mouseHover"));
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->property("cursorShape").toInt(), int(Qt::BlankCursor));
    QTest::mouseMove(window.get(), QPoint(120, 110));
    settle();
    EXPECT_TRUE(state->controlsShown());
    EXPECT_EQ(hover->property("cursorShape").toInt(), int(Qt::ArrowCursor));
}

TEST_F(PlayerScreenViewTest, WhileLockedKeysStillActAndATapShowsTheUnlockButton) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    state->lock();
    advance(3100ms);
    EXPECT_FALSE(state->unlockVisible());
    key(Qt::Key_Space);
    EXPECT_FALSE(fake->state().playing);
    EXPECT_FALSE(state->controlsShown());
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(400, 200));
    settle();
    EXPECT_TRUE(state->unlockVisible());
    QQuickItem* unlock = findItem(page.get(), QStringLiteral("unlock"));
    ASSERT_NE(unlock, nullptr);
    const QPointF centre = unlock->mapToScene(QPointF(unlock->width() / 2, unlock->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    settle();
    EXPECT_FALSE(state->locked());
    EXPECT_TRUE(state->controlsShown());
}

TEST_F(PlayerScreenViewTest, AFailedItemShowsTheErrorViewWithItsTexts) {
    const PlayItem item = stream(QStringLiteral("https://example.org/404"));
    fake->addMedia(item.id(), FakeMedia{.fails = true});
    ASSERT_NO_FATAL_FAILURE(show({item}));
    advance(800ms);
    QQuickItem* error = findItem(page.get(), QStringLiteral("errorView"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    QQuickItem* title = findItem(page.get(), QStringLiteral("errorTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Couldn't play this link"));
    QQuickItem* spinner = findItem(page.get(), QStringLiteral("spinner"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(spinner->isVisible());
}

// The error view stands where the centre row would be: the row goes while it shows.
TEST_F(PlayerScreenViewTest, TheErrorViewTakesThePlaceOfTheCentreControls) {
    const PlayItem item = video(QStringLiteral("/videos/broken.mp4"));
    fake->addMedia(item.id(), FakeMedia{.fails = true});
    ASSERT_NO_FATAL_FAILURE(show({item}));
    QQuickItem* centre = findItem(page.get(), QStringLiteral("centreControls"));
    ASSERT_NE(centre, nullptr);
    advance(800ms);
    ASSERT_TRUE(state->errorVisible());
    QQuickItem* error = findItem(page.get(), QStringLiteral("errorView"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(state->controlsShown()) << "the failed state shows the controls";
    EXPECT_FALSE(centre->isVisible());
    EXPECT_TRUE(findItem(page.get(), QStringLiteral("seekSlider"))->isVisible());
}

TEST_F(PlayerScreenViewTest, ThePlayingScreenShowsTheCentreControls) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    QQuickItem* centre = findItem(page.get(), QStringLiteral("centreControls"));
    ASSERT_NE(centre, nullptr);
    EXPECT_FALSE(state->errorVisible());
    EXPECT_TRUE(centre->isVisible());
}

// The player draws in the dark theme whatever the mode, its plain menus included.
TEST_F(PlayerScreenViewTest, TheSpeedMenuIsDarkInTheLightTheme) {
    AppTheme::setMode(AppThemeMode::Light);
    const auto restore = qScopeGuard([] { AppTheme::setMode(AppThemeMode::Dark); });
    if (QVariantAnimation& move = AppTheme::colorAnimation();
        move.state() != QAbstractAnimation::Stopped) {
        move.setCurrentTime(move.duration());
    }
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    QObject* menu = page->findChild<QObject*>(QStringLiteral("speedMenu"));
    ASSERT_NE(menu, nullptr);
    const auto* fill = menu->property("background").value<QObject*>();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->property("color").value<QColor>(), AppTheme::darkGlass().menu());
    EXPECT_NE(AppTheme::darkGlass().menu(), AppTheme::glass().menu());
    QQuickItem* entry = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, 0));
    ASSERT_NE(entry, nullptr);
    const auto* text = entry->property("contentItem").value<QObject*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("color").value<QColor>(), AppTheme::dark().onSurface);
}

TEST_F(PlayerScreenViewTest, ThePlayerScreenClosesThroughItsBackButtonOnlyOutsideFullscreen) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    int closes = 0;
    QObject::connect(state, &PlayerScreenState::popRequested, [&] { ++closes; });
    key(Qt::Key_F);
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
    made.close();
    const DesktopAssetPtr asset = DesktopAsset::fromDetails(path, 0, 0, {}, false);
    ASSERT_TRUE(QFile::remove(path));
    QSignalSpy messages(&Snackbars::instance(), &Snackbars::message);

    ASSERT_NO_FATAL_FAILURE(show({PlayItem::asset(asset)}));
    ASSERT_TRUE(testing_support::waitUntil([&] { return closeRequests->count() > 0; }));
    EXPECT_EQ(closeRequests->count(), 1);
    ASSERT_EQ(messages.count(), 1) << "the screen's message reached no snackbar";
    EXPECT_EQ(messages.first().first().toString(), QStringLiteral("File not found"));
    EXPECT_EQ(calls(QStringLiteral("open")), 0);
}

// Every way back goes through the back guard: here the window's own, through the navigator.
TEST_F(PlayerScreenViewTest, TheNavigatorsWayBackAsksTheBackGuardFirst) {
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    window = std::make_unique<QQuickWindow>();
    window->resize(800, 450);
    QQmlComponent component(engine.get());
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Vexalune\n"
                      "Item {\n"
                      "    anchors.fill: parent\n"
                      "    StackView { id: stack; objectName: \"stack\"; anchors.fill: parent;"
                      " initialItem: Item {} }\n"
                      "    NavigatorHost { stack: stack }\n"
                      "}\n",
                      QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    page.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_NE(page, nullptr);
    page->setParentItem(window->contentItem());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QQuickItem* stack = findItem(page.get(), QStringLiteral("stack"));
    ASSERT_NE(stack, nullptr);
    const auto depth = [stack] { return stack->property("depth").toInt(); };

    Navigator& navigator = Navigator::instance();
    auto pushed =
        navigator.push(QStringLiteral("PlayerScreen"),
                       {{QStringLiteral("items"),
                         PlayerScreenState::itemsValue({video(QStringLiteral("/videos/a.mp4"))})},
                        {QStringLiteral("startIndex"), 0}});
    ASSERT_TRUE(testing_support::waitUntil([&] { return depth() == 2; }));
    QPointer<QQuickItem> shown = stack->property("currentItem").value<QQuickItem*>();
    ASSERT_TRUE(shown);
    state = shown->property("screenState").value<PlayerScreenState*>();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !state->loading(); }));

    testing_support::runTask(state->setFullscreen(true));
    navigator.pop();
    settle();
    EXPECT_EQ(depth(), 2) << "the back guard was not asked";
    EXPECT_FALSE(state->fullscreen());
    EXPECT_EQ(fullscreenRequests, (QList<bool>{true, false}));

    state->lock();
    advance(ControlsVisibility::kUnlockDelay + 100ms);
    navigator.pop();
    settle();
    EXPECT_EQ(depth(), 2);
    EXPECT_TRUE(state->unlockVisible());

    state->unlock();
    navigator.pop();
    ASSERT_TRUE(testing_support::waitUntil([&] { return depth() == 1 && shown.isNull(); }));
    state = nullptr;
    testing_support::runTask(std::move(pushed));
    EXPECT_EQ(navigator.depth(), 1);
}

} // namespace
} // namespace player_test
