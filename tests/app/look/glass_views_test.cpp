// The shared views under the software renderer (offscreen): glass popups, the navigation bar,
// the empty state and the skeleton. This renderer has no shader effects, so the glass takes its
// translucent fallback here.
#include "app/look/glass_dialog.h"
#include "app/look/glass_effects.h"
#include "app/look/glass_popup_error.h"
#include "app/look/glass_popup_host.h"
#include "app/look/glass_sheet.h"
#include "app/look/liquid_lens.h"

#include "support/case_name.h"
#include "support/find_item.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The module's QML plugin is linked in statically, so it has to be named here; otherwise the
// linker may drop it and the imports in the test views would find no module.
Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

// File names are appended straight to this resource folder, so the slash at its end has to stay.
const QString kViews = QStringLiteral("qrc:/widgets_test/");

using testing_support::findItem;

// Each test gets a new fixture, and with it its own window and QML engine. The derived fixtures
// add test parameters or item lookups on top of show().
class GlassViews : public ::testing::Test {
protected:
    // Qt settles on a scene graph backend when the first window is created, so the choice has to
    // come before a test calls show(). Derived fixtures inherit this, and it runs again for their
    // suites.
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    // Loads one QML file into a fresh view and waits until the window can take input, so a test
    // may click or type straight after it. The ASSERT macros return without a value, which is why
    // this helper must stay void.
    void show(const QString& file) {
        view = std::make_unique<QQuickView>();
        // Imports are resolved while the source loads, so the path has to be added before
        // setSource.
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->setSource(QUrl(kViews + file));
        // With an empty error list value(0) gives a default error, where at(0) would be out of
        // range.
        ASSERT_TRUE(view->rootObject()) << view->errors().value(0).toString().toStdString();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Escape reaches a popup as a shortcut, which only an active window gets.
        view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    // Records a test failure when the item is missing or is not a T, and then returns null, since
    // ASSERT cannot be used in a function that returns a value. Tests that poll for an item not
    // there yet call findItem directly, because each early miss here would count as a failure.
    template <typename T = QQuickItem> T* find(const char* name) const {
        auto* found = qobject_cast<T*>(findItem(view->contentItem(), QString::fromLatin1(name)));
        EXPECT_TRUE(found) << "no item " << name;
        return found;
    }

    // Clicks the middle of an item, which must not be null and should have its final size and
    // place. For an item 100 by 40 with its corner at (200, 300), the centre (50, 20) maps to
    // (250, 320) in the window.
    void click(QQuickItem* item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    void clickAt(QPoint point) { QTest::mouseClick(view.get(), Qt::LeftButton, {}, point); }

    // Owns the window with its engine and QML items, so pointers got from find() are valid only as
    // long as it lives.
    std::unique_ptr<QQuickView> view;
};

TEST_F(GlassViews, SoftwareRendererTakesTheTranslucentFallback) {
    show(QStringLiteral("PopupFrame.qml"));
    EXPECT_FALSE(GlassEffects::instance().blur());
    EXPECT_FALSE(GlassEffects::instance().shaders());
    auto* panel = find("panel");
    ASSERT_TRUE(panel);
    // The fallback still has to draw the panel: not blurred, yet visible.
    EXPECT_FALSE(panel->property("blurred").toBool());
    EXPECT_TRUE(panel->isVisible());
}

// The call itself starts opening the dialog, as the button appears before runTask is reached.
// runTask then collects the answer, which the click may already have produced.
TEST_F(GlassViews, DialogAnswersWithTheValueOfTheButtonPressed) {
    show(QStringLiteral("PopupFrame.qml"));
    auto task = showGlassDialog(QUrl(kViews + QStringLiteral("TestDialog.qml")));
    ASSERT_TRUE(testing_support::waitUntil([&] {
        // An item can exist before layout gives it a size, and a click on the centre of an item
        // without width would land on its edge.
        auto* button = findItem(view->contentItem(), QStringLiteral("dialogAction1"));
        return button && button->isVisible() && button->width() > 0;
    }));
    click(find("dialogAction1"));
    const QVariant answer = testing_support::runTask(std::move(task));
    EXPECT_EQ(answer, QVariant(QStringLiteral("hidden")));
    // The popup may leave the host a little after the answer arrives, so the count is polled.
    EXPECT_TRUE(testing_support::waitUntil(
        [&] { return find<GlassPopupHost>("host")->openPopups() == 0; }));
}

// Cancel is an answer of its own, a valid QVariant holding false. A tap outside or Escape gives an
// invalid QVariant instead, so a caller can tell the two apart.
TEST_F(GlassViews, DialogGivesContentItsPropertiesAndAnswersFalseFromCancel) {
    show(QStringLiteral("PopupFrame.qml"));
    auto task = showGlassDialog(QUrl(kViews + QStringLiteral("TestDialog.qml")),
                                {{QStringLiteral("question"), QStringLiteral("Delete playlist")}});
    ASSERT_TRUE(testing_support::waitUntil([&] {
        auto* button = findItem(view->contentItem(), QStringLiteral("dialogAction0"));
        return button && button->isVisible() && button->width() > 0;
    }));
    auto* frame = find<QQuickItem>("dialogAction0")->parentItem();
    // Reading an unknown property gives a null QVariant, so the loop climbs until some ancestor
    // has a title. Running out of parents leaves frame null, which the assertion below catches.
    while (frame && frame->property("title").isNull()) {
        frame = frame->parentItem();
    }
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->property("title").toString(), QStringLiteral("Delete playlist"));
    click(find("dialogAction0"));
    const QVariant answer = testing_support::runTask(std::move(task));
    ASSERT_TRUE(answer.isValid());
    EXPECT_EQ(answer, QVariant(false));
}

TEST_F(GlassViews, TapOutsideADialogIsARefusal) {
    show(QStringLiteral("PopupFrame.qml"));
    auto task = showGlassDialog(QUrl(kViews + QStringLiteral("TestDialog.qml")));
    ASSERT_TRUE(testing_support::waitUntil([&] {
        auto* button = findItem(view->contentItem(), QStringLiteral("dialogAction1"));
        return button && button->isVisible() && button->width() > 0;
    }));
    // The corner is clear of the dialog. The wait above matters, because a tap made before the
    // dialog is up would have nothing to dismiss.
    clickAt(QPoint(10, 10));
    const QVariant answer = testing_support::runTask(std::move(task));
    EXPECT_FALSE(answer.isValid());
}

TEST_F(GlassViews, UndismissibleDialogIgnoresATapOutsideAndClosesFromItsButtons) {
    show(QStringLiteral("PopupFrame.qml"));
    // The empty braces pass no properties to the content, and the false in the options switches
    // off dismissal by tap and by Escape alike.
    auto task = showGlassDialog(QUrl(kViews + QStringLiteral("TestDialog.qml")), {},
                                GlassDialogOptions{false});
    ASSERT_TRUE(testing_support::waitUntil([&] {
        auto* button = findItem(view->contentItem(), QStringLiteral("dialogAction1"));
        return button && button->isVisible() && button->width() > 0;
    }));
    clickAt(QPoint(10, 10));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    // Still open: its own button answers.
    click(find("dialogAction1"));
    const QVariant answer = testing_support::runTask(std::move(task));
    // Had the tap or the key closed the dialog, the answer would be invalid here instead of the
    // button's value.
    EXPECT_EQ(answer, QVariant(QStringLiteral("hidden")));
}

TEST_F(GlassViews, EscapeDismissesADialog) {
    show(QStringLiteral("PopupFrame.qml"));
    auto task = showGlassDialog(QUrl(kViews + QStringLiteral("TestDialog.qml")));
    ASSERT_TRUE(testing_support::waitUntil([&] {
        auto* button = findItem(view->contentItem(), QStringLiteral("dialogAction1"));
        return button && button->isVisible() && button->width() > 0;
    }));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(testing_support::runTask(std::move(task)).isValid());
}

TEST_F(GlassViews, DialogWithoutAHostFailsClearly) {
    // This test does not call show(). The host is reached through a static call, so null here also
    // means that the windows of earlier tests took their hosts with them.
    EXPECT_EQ(GlassPopupHost::current(), nullptr);
    // The call and the wait are both inside the macro, so it does not matter which of them raises
    // the error.
    EXPECT_THROW(
        testing_support::runTask(showGlassDialog(QUrl(kViews + QStringLiteral("TestDialog.qml")))),
        GlassPopupError);
}

TEST_F(GlassViews, DialogWithBrokenContentFailsClearly) {
    show(QStringLiteral("PopupFrame.qml"));
    EXPECT_THROW(
        testing_support::runTask(showGlassDialog(QUrl(kViews + QStringLiteral("Missing.qml")))),
        GlassPopupError);
    // A popup whose content failed to load must not stay counted as open.
    EXPECT_EQ(find<GlassPopupHost>("host")->openPopups(), 0);
}

struct SheetCase {
    const char* name;
    GlassSheetOptions options;
    int rows;
    double height; // of an 800-pixel window
};

// Sets the options by field name, so the table below does not depend on the order of the fields in
// GlassSheetOptions. An empty colour or fraction means that the caller gave none.
GlassSheetOptions sheetOptions(std::optional<QColor> colour, bool scrollControlled,
                               std::optional<double> fraction) {
    GlassSheetOptions options;
    options.backgroundColor = colour;
    options.isScrollControlled = scrollControlled;
    options.maxHeightFraction = fraction;
    return options;
}

const SheetCase kSheets[] = {
    {"TallContentStopsAtNineSixteenths", sheetOptions({}, false, {}), 40, 450},
    {"ShortContentKeepsItsHeight", sheetOptions({}, false, {}), 3, 150},
    {"ScrollControlledTakesTheFullHeight", sheetOptions({}, true, {}), 40, 800},
    {"CallersFractionLimitsIt", sheetOptions({}, true, 0.7), 40, 560},
    {"DarkPlayerSheet", sheetOptions(QColor(0x1C, 0x1C, 0x1E), true, 0.85), 40, 680},
};

class GlassSheetViews : public GlassViews, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(GlassSheetViews, SheetRespectsItsHeightLimitAndAnswersFromItsContent) {
    show(QStringLiteral("PopupFrame.qml"));
    auto task = showGlassSheet(QUrl(kViews + QStringLiteral("TestSheet.qml")),
                               {{QStringLiteral("rows"), GetParam().rows}}, GetParam().options);
    QQuickItem* body = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] {
        body = findItem(view->contentItem(), QStringLiteral("testSheetBody"));
        return body && body->isVisible() && body->height() > 0;
    }));
    EXPECT_NEAR(body->height(), GetParam().height, 0.5);
    EXPECT_LE(body->width(), 640);
    // Fully risen, it ends at the window's bottom.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return std::abs(body->mapToScene(QPointF(0, body->height())).y() - 800) < 0.5; }));
    // Clicked only after the rise has ended: click() works out the centre once, and a row still
    // moving could have left it.
    click(find("firstRow"));
    EXPECT_EQ(testing_support::runTask(std::move(task)), QVariant(QStringLiteral("first")));
}

// CaseName builds the end of each test's name. GoogleTest accepts only letters, digits and
// underscores there, and no duplicates, which limits the names in the table.
INSTANTIATE_TEST_SUITE_P(Cases, GlassSheetViews, ::testing::ValuesIn(kSheets),
                         testing_support::CaseName{});

TEST_F(GlassViews, TapAboveASheetDismissesIt) {
    show(QStringLiteral("PopupFrame.qml"));
    auto task = showGlassSheet(QUrl(kViews + QStringLiteral("TestSheet.qml")),
                               {{QStringLiteral("rows"), 3}});
    ASSERT_TRUE(testing_support::waitUntil([&] {
        auto* body = findItem(view->contentItem(), QStringLiteral("testSheetBody"));
        return body && body->isVisible() && body->height() > 0;
    }));
    // Three rows make the sheet 150 high, so at rest it covers 650 to 800 and this point is well
    // above it.
    clickAt(QPoint(400, 100));
    EXPECT_FALSE(testing_support::runTask(std::move(task)).isValid());
}

// The window closing under an open sheet and dialog ends both waits with no answer, so what
// follows a popup runs (and nothing of it stays suspended).
TEST_F(GlassViews, PopupsGoneWithTheirWindowAnswerNothing) {
    show(QStringLiteral("PopupFrame.qml"));
    auto sheet = showGlassSheet(QUrl(kViews + QStringLiteral("TestSheet.qml")),
                                {{QStringLiteral("rows"), 3}});
    auto dialog = showGlassDialog(QUrl(kViews + QStringLiteral("TestDialog.qml")));
    // Both have to be open before the window goes, or a task would be tested on a popup that never
    // appeared.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return find<GlassPopupHost>("host")->openPopups() == 2; }));
    // Destroys the window, the host and both popups while the two tasks are still waiting.
    view.reset();
    EXPECT_FALSE(testing_support::runTask(std::move(sheet), std::chrono::seconds(2)).isValid());
    EXPECT_FALSE(testing_support::runTask(std::move(dialog), std::chrono::seconds(2)).isValid());
}

// Compares one pixel of the sheet before and after the dialog opens, then closes the popups from
// the top down: the dialog by its button, the sheet by a tap above it.
TEST_F(GlassViews, APopupOverAnotherDimsItToo) {
    show(QStringLiteral("PopupFrame.qml"));
    // Short, so that no row of it lies under the dialog's buttons.
    auto sheet = showGlassSheet(QUrl(kViews + QStringLiteral("TestSheet.qml")),
                                {{QStringLiteral("rows"), 4}});
    QQuickItem* body = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] {
        body = findItem(view->contentItem(), QStringLiteral("testSheetBody"));
        return body && std::abs(body->mapToScene(QPointF(0, body->height())).y() - 800) < 0.5;
    }));
    // A point of the sheet that the dialog, centred, leaves uncovered.
    const QPoint onSheet = body->mapToScene(QPointF(20, body->height() - 20)).toPoint();
    // Leaves time for pending frames to be drawn before the reference brightness is read.
    QTest::qWait(50);
    // A grey level from 0 to 255. The dimmed pixel has to drop below 70 percent of it, for example
    // from 200 to under 140.
    const int alone = qGray(view->grabWindow().pixel(onSheet));
    auto dialog = showGlassDialog(QUrl(kViews + QStringLiteral("TestDialog.qml")));
    // The window is grabbed again on each poll, so a dim that fades in is accepted as soon as it
    // is deep enough.
    ASSERT_TRUE(testing_support::waitUntil([&] {
        auto* button = findItem(view->contentItem(), QStringLiteral("dialogAction1"));
        return button && button->isVisible() &&
               qGray(view->grabWindow().pixel(onSheet)) < alone * 0.7;
    })) << "the sheet under the dialog kept its brightness "
        << alone;
    click(find("dialogAction1"));
    EXPECT_EQ(testing_support::runTask(std::move(dialog)), QVariant(QStringLiteral("hidden")));
    // Four rows put the top of the sheet at 600, so this tap falls outside it.
    clickAt(QPoint(400, 50));
    const QVariant answer = testing_support::runTask(std::move(sheet));
    EXPECT_FALSE(answer.isValid()) << answer.toString().toStdString();
}

// A tap that got through would show in the sheet's answer: the row would give a valid "first",
// while an untouched sheet is dismissed by the later tap and gives none.
TEST_F(GlassViews, ATapOnADialogButtonNeverReachesTheSheetUnderIt) {
    show(QStringLiteral("PopupFrame.qml"));
    // One row as tall as the sheet, so that it lies under the dialog's buttons.
    auto sheet =
        showGlassSheet(QUrl(kViews + QStringLiteral("TestSheet.qml")),
                       {{QStringLiteral("rows"), 16}, {QStringLiteral("firstRowHeight"), 800}});
    ASSERT_TRUE(testing_support::waitUntil([&] {
        auto* body = findItem(view->contentItem(), QStringLiteral("testSheetBody"));
        return body && std::abs(body->mapToScene(QPointF(0, body->height())).y() - 800) < 0.5;
    }));
    auto dialog = showGlassDialog(QUrl(kViews + QStringLiteral("TestDialog.qml")));
    QQuickItem* button = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] {
        button = findItem(view->contentItem(), QStringLiteral("dialogAction1"));
        return button && button->isVisible() && button->width() > 0;
    }));
    auto* row = find("firstRow");
    ASSERT_TRUE(row);
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    // Guards the set-up: with the row somewhere else, the test would pass without proving
    // anything.
    ASSERT_TRUE(row->contains(row->mapFromScene(centre)))
        << "the row does not lie under the button";
    click(button);
    EXPECT_EQ(testing_support::runTask(std::move(dialog)), QVariant(QStringLiteral("hidden")));
    // The content is taller than a plain sheet may be, so the sheet stops at 450 and its top is at
    // 350, below this point.
    clickAt(QPoint(400, 50));
    const QVariant answer = testing_support::runTask(std::move(sheet));
    EXPECT_FALSE(answer.isValid())
        << "the sheet under the dialog took the tap as " << answer.toString().toStdString();
}

// Shows the bar before each test and keeps two items at hand: the bar itself, and the one that
// carries the bubble's position and the drag.
class NavBarViews : public GlassViews {
protected:
    void SetUp() override {
        show(QStringLiteral("NavBarView.qml"));
        bar = find("bar");
        ASSERT_TRUE(bar);
        state = bar->property("navState").value<QQuickItem*>();
        ASSERT_TRUE(state);
    }

    // Gives the window point in the middle of an entry, counted from 0, in a bar of four equal
    // entries. With a width of 400, entry 2 is centred (2 + 0.5) * 100 = 250 from the left end.
    QPoint entryCentre(double entry) const {
        const double w = state->width() / 4;
        return state->mapToScene(QPointF((entry + 0.5) * w, state->height() / 2)).toPoint();
    }

    // The section as the surrounding view knows it. position() is where the bubble is, measured in
    // entries, and it can lag behind while the bubble springs.
    int index() const { return view->rootObject()->property("index").toInt(); }
    double position() const { return state->property("position").toDouble(); }

    // Both pointers are borrowed from the view's item tree and must not be deleted here.
    QQuickItem* bar = nullptr;
    QQuickItem* state = nullptr;
};

TEST_F(NavBarViews, TapSwitchesTheSectionAndTheBubbleFollows) {
    clickAt(entryCentre(2));
    // The section changes within the click, while the bubble springs after it, so only the
    // position is polled.
    EXPECT_EQ(index(), 2);
    EXPECT_TRUE(testing_support::waitUntil([&] { return std::abs(position() - 2) < 1e-6; }));
    EXPECT_FALSE(bar->property("lensActive").toBool());
}

TEST_F(NavBarViews, TapOnTheCurrentSectionChoosesNothing) {
    clickAt(entryCentre(0));
    // The index would be 0 in either case, so the test looks at the number of selections reported.
    EXPECT_EQ(view->rootObject()->property("selections").toInt(), 0);
}

TEST_F(NavBarViews, DragAcrossSwitchesTheSection) {
    const QPoint start = entryCentre(0);
    const int w = static_cast<int>(state->width() / 4);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, start);
    for (int step = 1; step <= 8; ++step) {
        // Multiplying before dividing makes the eighth step land exactly two entries away: with w
        // = 100 the steps are 25 apart and the last is at 200.
        QTest::mouseMove(view.get(), start + QPoint(step * w * 2 / 8, 0), 20);
    }
    EXPECT_TRUE(state->property("dragging").toBool());
    // Held still before letting go: no fling, the nearest entry wins.
    QTest::qWait(60);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, start + QPoint(2 * w, 0), 60);
    EXPECT_FALSE(state->property("dragging").toBool());
    EXPECT_EQ(index(), 2);
    EXPECT_TRUE(testing_support::waitUntil([&] { return std::abs(position() - 2) < 1e-6; }));
}

TEST_F(NavBarViews, WithoutShaderFiltersTheLensNeverLoads) {
    // The bar has been on screen since SetUp, so a lens that starts along with it would show up
    // here.
    EXPECT_FALSE(LiquidLens::instance().started());
    EXPECT_FALSE(LiquidLens::instance().ready());
}

struct EmptyActionCase {
    const char* name;
    const char* label;
    bool callback;
    bool shown;
};

const EmptyActionCase kEmptyActions[] = {
    {"LabelAndCallbackShowTheButton", "Refresh", true, true},
    {"LabelWithoutCallbackShowsNone", "Refresh", false, false},
    {"CallbackWithoutLabelShowsNone", "", true, false},
    {"NeitherShowsNone", "", false, false},
};

class EmptyStateViews : public GlassViews, public ::testing::WithParamInterface<EmptyActionCase> {};

TEST_P(EmptyStateViews, ShowsTheButtonOnlyWithBothLabelAndCallback) {
    show(QStringLiteral("EmptyView.qml"));
    QObject* root = view->rootObject();
    root->setProperty("actionLabel", QString::fromLatin1(GetParam().label));
    // Without a callback the property keeps the value it has in the QML file.
    if (GetParam().callback) {
        // The brackets make the script an expression whose value is the function. It comes from
        // the view's own engine, since a QJSValue cannot be used in another one.
        root->setProperty("action", QVariant::fromValue(view->engine()->evaluate(
                                        QStringLiteral("(function() { return 1; })"))));
    }
    // The button is in the item tree even when hidden, so the test checks its visibility and not
    // its existence.
    auto* button = find("emptyStateAction");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->isVisible(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptyStateViews, ::testing::ValuesIn(kEmptyActions),
                         testing_support::CaseName{});

TEST_F(GlassViews, EmptyStateButtonCallsTheCallback) {
    show(QStringLiteral("EmptyView.qml"));
    QObject* root = view->rootObject();
    root->setProperty("actionLabel", QStringLiteral("Refresh"));
    // An object is shared by reference, so the script raises count on the same object that calls
    // refers to. A plain number in the global object would leave the copy here at 0.
    QJSValue calls = view->engine()->newObject();
    calls.setProperty(QStringLiteral("count"), 0);
    view->engine()->globalObject().setProperty(QStringLiteral("emptyCalls"), calls);
    root->setProperty("action", QVariant::fromValue(view->engine()->evaluate(
                                    QStringLiteral("(function() { emptyCalls.count += 1; })"))));
    click(find("emptyStateAction"));
    EXPECT_EQ(calls.property(QStringLiteral("count")).toInt(), 1);
}

TEST_F(GlassViews, EmptyStateScrollsInAShortWindowAndFillsATallOne) {
    show(QStringLiteral("EmptyView.qml"));
    auto* empty = qobject_cast<QQuickItem*>(view->rootObject());
    empty->setProperty("message", QStringLiteral("Tap the star on a video to keep it here"));
    empty->setProperty("actionLabel", QStringLiteral("Refresh"));
    empty->setProperty(
        "action", QVariant::fromValue(view->engine()->evaluate(QStringLiteral("(function() {})"))));
    EXPECT_DOUBLE_EQ(empty->property("contentHeight").toDouble(), 600);
    // Far less than the content needs, so the content must stay taller than the view and scrolling
    // must be on. Only a lower bound is checked, as the height of text depends on the font.
    empty->setHeight(120);
    EXPECT_GT(empty->property("contentHeight").toDouble(), 120);
    EXPECT_TRUE(empty->property("interactive").toBool());
}

TEST_F(GlassViews, GridSkeletonFollowsTheWidthAndStopsWhenRemoved) {
    show(QStringLiteral("SkeletonView.qml"));
    auto* skeleton = find("skeleton");
    ASSERT_TRUE(skeleton);
    EXPECT_EQ(skeleton->property("columns").toInt(), 4);
    auto* grid = find("skeletonGrid");
    ASSERT_TRUE(grid);
    int cells = 0;
    // Children without width are left out of the count; a Repeater, for one, is itself a child
    // item beside the cells it makes.
    for (QQuickItem* cell : grid->childItems()) {
        if (cell->width() > 0) {
            ++cells;
            EXPECT_LE(cell->width(), 260);
        }
    }
    EXPECT_EQ(cells, 8);
    EXPECT_TRUE(skeleton->property("pulsing").toBool());
    // Three columns cover widths above 532 and up to 804, with cells at most 260 wide and gaps of
    // 12.
    view->rootObject()->setProperty("width", 624);
    EXPECT_EQ(skeleton->property("columns").toInt(), 3);
    // Taking the item out of the scene must stop the pulse at once, as no event loop runs before
    // the check.
    skeleton->setParentItem(nullptr);
    EXPECT_FALSE(skeleton->property("pulsing").toBool());
    skeleton->setParentItem(view->contentItem());
}

} // namespace
