// The controls style and the theme's animation under the software renderer: plain controls
// drawn in the colours of the scope they lie in (the theme in use, or the dark theme of the
// player), every kind of colour moving with a theme change, and the translucent fallback of the
// glass panels dense enough to read over any picture.
#include "app/look/app_theme.h"
#include "app/look/glass_sheet.h"
#include "app/look/glass_style.h"
#include "app/look/theme_scope.h"
#include "app/stores/shell_preference_keys.h"

#include "support/case_name.h"
#include "support/find_item.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"
#include "support/temporary_preferences.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <QVariantAnimation>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

// Reads the colours that QML controls end up with and compares them with what the theme says they
// should be. The fixture puts the theme in a known state, show() loads a view into a real window,
// object() finds a control by name, and small reader functions take a colour from one of its
// parts. The theme lives in static calls on AppTheme and so outlasts a test, which is why SetUp()
// and TearDown() both reset it. Theme changes are animated: a test either ends the animation with
// settleTheme() or pauses it and sets its time by hand, so no colour depends on the clock. The
// plugin import links in the static QML module that the markup imports.
Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

// File names are appended directly, so the trailing slash must stay.
const QString kViews = QStringLiteral("qrc:/widgets_test/");

// Ends a running theme animation at its last step.
void settleTheme() {
    QVariantAnimation& animation = AppTheme::colorAnimation();
    // Moving the time to the end writes the last value and stops the animation within the call, so
    // a caller can read final colours on its next line without running the event loop. A stopped
    // animation is left alone and writes nothing again.
    if (animation.state() != QAbstractAnimation::Stopped) {
        animation.setCurrentTime(animation.duration());
    }
}

class ControlsView : public ::testing::Test {
protected:
    // Runs once, before any test here opens a window: Qt Quick settles on its scene graph backend
    // with the first window, and later requests come too late.
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    // Both setters may start the animation, so it is settled once, after the second. Tests that
    // need a mode change to move something rely on starting from Light with accent 0.
    void SetUp() override {
        AppTheme::setMode(AppThemeMode::Light);
        AppTheme::setAccent(0);
        settleTheme();
    }

    void TearDown() override {
        // The view goes first, so that no QML binding is left to react while the theme is set
        // back.
        view.reset();
        AppTheme::setMode(AppThemeMode::Dark);
        AppTheme::setAccent(0);
        settleTheme();
    }

    // An ASSERT in here leaves only this helper, not the test that called it. Callers therefore
    // wrap the call in ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a view that has no
    // root object.
    void show(const QString& file) {
        view = std::make_unique<QQuickView>();
        // The import path has to be known before setSource(), which resolves the imports of the
        // file.
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->setSource(QUrl(kViews + file));
        // A file that fails to load leaves no root object; the first QML error then becomes the
        // failure message. With an empty error list value(0) yields a default error instead of
        // reading out of range.
        ASSERT_TRUE(view->rootObject()) << view->errors().value(0).toString().toStdString();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Escape reaches a popup as a shortcut, which only an active window gets.
        view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    // Looks in three places, in this order: a property of the root with that name, the QObject
    // children by object name, then the visual tree under the window's content item. The last one
    // reaches items whose visual parent is not their QObject ancestor, as with delegates. A root
    // property that exists but holds no object ends the search with null; the later places are not
    // tried.
    QObject* object(const QString& name) const {
        QObject* root = view->rootObject();
        if (const QVariant property = root->property(name.toLatin1().constData());
            property.isValid()) {
            return property.value<QObject*>();
        }
        if (QObject* found = root->findChild<QObject*>(name)) {
            return found;
        }
        return testing_support::findItem(view->contentItem(), name);
    }

    // Declared before the view and destroyed after it; it also outlives TearDown(), so the theme
    // calls there still run with these preferences in place.
    testing_support::TemporaryPreferences preferences;
    std::unique_ptr<QQuickView> view;
};

// Null in gives null out, and an unknown property name gives null too, so calls can be nested, as
// in outline(), without a check at each level.
QObject* part(const QObject* object, const char* name) {
    return object ? object->property(name).value<QObject*>() : nullptr;
}

// A missing object gives an invalid QColor, which is unequal to every valid one when compared with
// ==.
QColor colour(const QObject* object, const char* name = "color") {
    return object ? object->property(name).value<QColor>() : QColor();
}

// What a case reads of its control.
QColor fill(const QObject* control) {
    return colour(part(control, "background"));
}
QColor outline(const QObject* control) {
    return colour(part(part(control, "background"), "border"));
}
QColor content(const QObject* control) {
    return colour(part(control, "contentItem"));
}
// For controls that are text themselves, such as a label or a text field: the colour is their own
// property, not that of a content item.
QColor text(const QObject* control) {
    return colour(control);
}
QColor indicator(const QObject* control) {
    return colour(part(control, "indicator"));
}
QColor listFill(const QObject* control) {
    return fill(part(control, "popup"));
}
// The menu's items are reached through its invokable itemAt(), where index 1 is the second. If the
// call fails, item stays null and the result is an invalid colour. The const_cast is there because
// invokeMethod() takes a non-const object.
QColor secondItemText(const QObject* menu) {
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(const_cast<QObject*>(menu), "itemAt", Q_RETURN_ARG(QQuickItem*, item),
                              Q_ARG(int, 1));
    return content(item);
}
// The filled part of the track has no property of its own to read, so it is taken as the first
// visual child of the background. Adding another child before it in the style would change what
// this reads.
QColor sliderFill(const QObject* control) {
    const auto* track = qobject_cast<QQuickItem*>(part(control, "background"));
    return track && !track->childItems().isEmpty() ? colour(track->childItems().first()) : QColor();
}

// Scheme and glass of one scope, kept together so that a case can draw its expected colour from
// either.
struct Colours {
    ColorScheme scheme;
    GlassStyle glass;
};

// One colour of one control: object is the name given to object(), read picks the part that
// carries the colour, and expected picks the matching colour from the scope's set. Expected is a
// function because the right colour changes with the accent while the test runs.
struct ControlCase {
    const char* name;
    const char* object;
    std::function<QColor(const QObject*)> read;
    std::function<QColor(const Colours&)> expected;
    // In the dark scope, like the player's.
    bool dark = false;
};

// ControlsView already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class PlainControls : public ControlsView, public ::testing::WithParamInterface<ControlCase> {};

// Nothing in the view sets a colour: each comes from the style and the scope, and follows the
// accent once the theme has moved.
TEST_P(PlainControls, DrawInTheColoursOfTheirScope) {
    const ControlCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(show(QStringLiteral("ControlsView.qml")));
    // Needed by the case that reads "placedButton", which is looked up only after this call; the
    // other cases merely run with it in place.
    QMetaObject::invokeMethod(view->rootObject(), "placeLateButton");
    // Accent 0 is what SetUp() left, so the second round is the real change: a colour taken once
    // at creation, without a live binding, would pass at 0 and fail at 6.
    for (const int accent : {0, 6}) {
        SCOPED_TRACE(accent);
        AppTheme::setAccent(accent);
        settleTheme();
        // Fetched after settling and anew for each accent, since the dark scope's colours follow
        // the accent as well.
        const Colours expected = c.dark ? Colours{AppTheme::dark(), AppTheme::darkGlass()}
                                        : Colours{AppTheme::scheme(), AppTheme::glass()};
        const QObject* control = object(QString::fromLatin1(c.object));
        ASSERT_NE(control, nullptr) << c.object;
        // Compared as #AARRGGBB text: alpha counts, while differences finer than an 8-bit channel,
        // which QColor can hold, do not.
        EXPECT_EQ(c.read(control).name(QColor::HexArgb),
                  c.expected(expected).name(QColor::HexArgb));
    }
}

// Cases that end in true expect the dark scope's colours although SetUp() chose the light theme,
// so a control that ignored its scope would show light colours and fail.
INSTANTIATE_TEST_SUITE_P(
    Controls, PlainControls,
    ::testing::Values(
        ControlCase{"menuFill", "menu", fill, [](const Colours& c) { return c.glass.menu(); }},
        ControlCase{"menuHairline", "menu", outline,
                    [](const Colours& c) { return c.glass.border(); }},
        ControlCase{"menuItemText", "menuItem", content,
                    [](const Colours& c) { return c.scheme.onSurface; }},
        ControlCase{"menuItemCheck", "checkedMenuItem", indicator,
                    [](const Colours& c) { return c.scheme.primary; }},
        ControlCase{"buttonFill", "button", fill,
                    [](const Colours& c) { return c.scheme.surfaceContainerHighest; }},
        ControlCase{"buttonText", "button", content,
                    [](const Colours& c) { return c.scheme.primary; }},
        ControlCase{"highlightedButtonFill", "filledButton", fill,
                    [](const Colours& c) { return c.scheme.primary; }},
        ControlCase{"highlightedButtonText", "filledButton", content,
                    [](const Colours& c) { return c.scheme.onPrimary; }},
        ControlCase{"flatButtonText", "flatButton", content,
                    [](const Colours& c) { return c.scheme.primary; }},
        ControlCase{"textFieldText", "textField", text,
                    [](const Colours& c) { return c.scheme.onSurface; }},
        ControlCase{"textFieldPlaceholder", "textField",
                    [](const QObject* o) { return colour(o, "placeholderTextColor"); },
                    [](const Colours& c) { return c.scheme.onSurfaceVariant; }},
        ControlCase{"textFieldOutline", "textField", outline,
                    [](const Colours& c) { return c.scheme.outline; }},
        ControlCase{"sliderValue", "slider", sliderFill,
                    [](const Colours& c) { return c.scheme.primary; }},
        ControlCase{"switchOnTrack", "switchOn", indicator,
                    [](const Colours& c) { return c.scheme.primary; }},
        ControlCase{"checkBoxChecked", "checkBox", indicator,
                    [](const Colours& c) { return c.scheme.primary; }},
        ControlCase{"comboBoxText", "comboBox", content,
                    [](const Colours& c) { return c.scheme.onSurface; }},
        ControlCase{"comboBoxList", "comboBox", listFill,
                    [](const Colours& c) { return c.glass.menu(); }},
        ControlCase{"highlightedDelegate", "delegate", fill,
                    [](const Colours& c) { return c.scheme.secondaryContainer; }},
        ControlCase{"label", "label", text, [](const Colours& c) { return c.scheme.onSurface; }},
        ControlCase{"toolButtonText", "toolButton", content,
                    [](const Colours& c) { return c.scheme.onSurface; }},
        ControlCase{"toolTipFill", "tip", fill,
                    [](const Colours& c) { return c.scheme.inverseSurface; }},
        ControlCase{"toolTipText", "tip", content,
                    [](const Colours& c) { return c.scheme.inverseOnSurface; }},
        ControlCase{"darkTextField", "darkTextField", text,
                    [](const Colours& c) { return c.scheme.onSurface; }, true},
        ControlCase{"darkNestedButton", "darkButton", content,
                    [](const Colours& c) { return c.scheme.primary; }, true},
        ControlCase{"darkMenuFill", "darkMenu", fill,
                    [](const Colours& c) { return c.glass.menu(); }, true},
        ControlCase{"darkRepeatedMenuItem", "darkMenu", secondItemText,
                    [](const Colours& c) { return c.scheme.onSurface; }, true},
        ControlCase{"buttonPlacedLater", "placedButton", content,
                    [](const Colours& c) { return c.scheme.primary; }, true}),
    testing_support::CaseName{});

// The style is one setting for the whole process and the colours read from plain controls depend
// on it. No view is loaded here, so the name cannot come from a QML file of this test.
TEST_F(ControlsView, TheApplicationsStyleIsInUse) {
    EXPECT_EQ(QQuickStyle::name(), QString::fromLatin1(ThemeScope::kControlsStyle));
}

TEST_F(ControlsView, AControlFollowsItsScopeWhenMovedInAndOut) {
    ASSERT_NO_FATAL_FAILURE(show(QStringLiteral("ControlsView.qml")));
    auto* holder = qobject_cast<QQuickItem*>(view->rootObject());
    QMetaObject::invokeMethod(holder, "placeLateButton");
    auto* late = holder->property("lateButton").value<QQuickItem*>();
    ASSERT_NE(late, nullptr);
    const QObject* button = late->findChild<QObject*>(QStringLiteral("placedButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(content(button), AppTheme::dark().primary);
    // Only the visual parent changes, and the colour is read on the very next line: the control
    // has to pick up its new scope within setParentItem(), with no event loop in between. The root
    // lies in the theme in use, which is Light here.
    late->setParentItem(holder);
    EXPECT_EQ(content(button), AppTheme::light().primary);
    late->setParentItem(qobject_cast<QQuickItem*>(object(QStringLiteral("darkScope"))));
    EXPECT_EQ(content(button), AppTheme::dark().primary);
}

TEST_F(ControlsView, AnOpenMenuInTheDarkScopeIsDark) {
    ASSERT_NO_FATAL_FAILURE(show(QStringLiteral("ControlsView.qml")));
    auto* button = qobject_cast<QQuickItem*>(object(QStringLiteral("darkToolButton")));
    ASSERT_NE(button, nullptr);
    // The click needs window coordinates, and the scene of a QQuickView starts at the window's top
    // left corner.
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    QObject* menu = object(QStringLiteral("darkMenu"));
    ASSERT_NE(menu, nullptr);
    // A popup reports opened only once its enter transition is over, so this has to wait on the
    // event loop.
    ASSERT_TRUE(testing_support::waitUntil([&] { return menu->property("opened").toBool(); }));
    EXPECT_EQ(fill(menu), AppTheme::darkGlass().menu());
    EXPECT_EQ(content(object(QStringLiteral("darkMenuItem1"))), AppTheme::dark().onSurface);
}

TEST_F(ControlsView, ADarkSheetDrawsItsContentInTheDarkTheme) {
    // The sheet appears inside this window, so the frame must be on screen before showGlassSheet()
    // is called. The theme in use is Light, so dark colours can only come from the sheet's own
    // option.
    ASSERT_NO_FATAL_FAILURE(show(QStringLiteral("PopupFrame.qml")));
    GlassSheetOptions options;
    options.dark = true;
    auto task = showGlassSheet(QUrl(kViews + QStringLiteral("DarkSheet.qml")), {}, options);
    QQuickItem* button = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] {
        button = testing_support::findItem(view->contentItem(), QStringLiteral("sheetButton"));
        return button && button->isVisible();
    }));
    EXPECT_EQ(content(button), AppTheme::dark().primary);
    EXPECT_EQ(colour(testing_support::findItem(view->contentItem(), QStringLiteral("sheetTitle"))),
              AppTheme::dark().onSurface);
    // Escape dismisses the sheet without a choice, so the task must end with an invalid value. The
    // key arrives only because show() waited for the window to be active.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(testing_support::runTask(std::move(task)).isValid());
}

// Which change of the theme a colour moves with.
enum class Change { Mode, Accent };

// The property is read from the root of ThemeMoveView.qml and holds either a colour or, for the
// brightness case, a number.
struct MoveCase {
    const char* name;
    const char* property;
    Change change;
    // Moves along a straight line between the two (else along a curve between them: a blend of
    // two moving colours).
    bool straight = true;
};

class ThemeMove : public ControlsView, public ::testing::WithParamInterface<MoveCase> {};

// The largest difference in any one channel, alpha included, on a scale of 0 to 1. White against
// grey 128 gives 1 - 0.502 = 0.498.
double distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.redF() - b.redF()), std::abs(a.greenF() - b.greenF()),
                     std::abs(a.blueF() - b.blueF()), std::abs(a.alphaF() - b.alphaF())});
}

// Halfway through the 200 ms the colour is halfway between the old theme's and the new one's;
// at the end it is the new one's.
TEST_P(ThemeMove, MovesHalfwayInHalfTheTime) {
    const MoveCase& c = GetParam();
    // SetUp() left Light, and the mode cases switch to Light below, so without this step there
    // would be no change to animate. Settling before the view loads makes the first reading a
    // final dark value.
    AppTheme::setMode(AppThemeMode::Dark);
    settleTheme();
    ASSERT_NO_FATAL_FAILURE(show(QStringLiteral("ThemeMoveView.qml")));
    const QObject* root = view->rootObject();
    const QVariant before = root->property(c.property);

    if (c.change == Change::Mode) {
        AppTheme::setMode(AppThemeMode::Light);
    } else {
        AppTheme::setAccent(6);
    }
    QVariantAnimation& animation = AppTheme::colorAnimation();
    ASSERT_EQ(animation.state(), QAbstractAnimation::Running);
    // Paused first, so that real time cannot move the animation between setting its time and
    // reading the colour.
    animation.pause();
    animation.setCurrentTime(100);
    const QVariant halfway = root->property(c.property);
    // Reaching the end stops even a paused animation. The fixed 200 also pins the duration: a
    // longer one would still be paused at the check below.
    animation.setCurrentTime(200);
    const QVariant after = root->property(c.property);
    EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);

    // The number runs from 1 in the dark theme to 0 in the light one, so 100 of 200 ms must give
    // exactly 0.5.
    if (before.typeId() == QMetaType::Double) {
        EXPECT_DOUBLE_EQ(before.toDouble(), 1.0);
        EXPECT_DOUBLE_EQ(halfway.toDouble(), 0.5);
        EXPECT_DOUBLE_EQ(after.toDouble(), 0.0);
        return;
    }
    const QColor from = before.value<QColor>();
    const QColor to = after.value<QColor>();
    const QColor mid = halfway.value<QColor>();
    // A colour that hardly changed would pass the halfway check without moving at all.
    ASSERT_GT(distance(from, to), 0.05) << "the change must move this colour";
    const std::string seen = mid.name(QColor::HexArgb).toStdString() + " between " +
                             from.name(QColor::HexArgb).toStdString() + " and " +
                             to.name(QColor::HexArgb).toStdString();
    // The tolerance of 0.015 is just under four 8-bit steps and leaves room for rounding. A blend
    // of two moving values misses the straight line: the product of two that both run from 0 to 1
    // is 0.25 halfway, not 0.5. That still lies more than a fifth of the way from either end,
    // which is what the looser check asks.
    if (c.straight) {
        EXPECT_LT(distance(mid, GlassStyle::lerpColor(from, to, 0.5)), 0.015) << seen;
        return;
    }
    // Well away from both ends, and within their bounds channel by channel.
    EXPECT_GT(distance(mid, from), 0.2 * distance(from, to)) << seen;
    EXPECT_GT(distance(mid, to), 0.2 * distance(from, to)) << seen;
    // The slack of 0.005 is a little more than one 8-bit step (1/255 is about 0.0039). The bounds
    // may come in either order, as a channel can rise or fall.
    const auto within = [](double v, double a, double b) {
        return v >= std::min(a, b) - 0.005 && v <= std::max(a, b) + 0.005;
    };
    EXPECT_TRUE(within(mid.redF(), from.redF(), to.redF()) &&
                within(mid.greenF(), from.greenF(), to.greenF()) &&
                within(mid.blueF(), from.blueF(), to.blueF()) &&
                within(mid.alphaF(), from.alphaF(), to.alphaF()))
        << seen;
}

// Colours in the dark scope do not depend on the mode, so the button there is moved by the accent.
// The tab indicator is tested with both kinds of change.
INSTANTIATE_TEST_SUITE_P(
    Colours, ThemeMove,
    ::testing::Values(MoveCase{"textRole", "text", Change::Mode},
                      MoveCase{"derivedTint", "tint", Change::Mode},
                      MoveCase{"glassMenu", "glassMenu", Change::Mode},
                      MoveCase{"backdrop", "backdrop", Change::Mode},
                      MoveCase{"tabIndicator", "tabFill", Change::Mode},
                      MoveCase{"brightness", "darkness", Change::Mode},
                      MoveCase{"styledMenu", "menuFill", Change::Mode},
                      MoveCase{"flatPanel", "panelFill", Change::Mode, false},
                      MoveCase{"videoPlayerPrimary", "videoPrimary", Change::Accent},
                      MoveCase{"darkScopeButton", "darkButtonText", Change::Accent},
                      MoveCase{"tabIndicatorOfAccent", "tabFill", Change::Accent}),
    testing_support::CaseName{});

// A load while the colours are on screen (after a backup restore) moves them like any change.
TEST_F(ControlsView, ALoadOnScreenMovesTheColours) {
    ASSERT_NO_FATAL_FAILURE(show(QStringLiteral("ThemeMoveView.qml")));
    // Still the light theme's colour from SetUp(); it is the starting point for the halfway value
    // below.
    const QColor before = view->rootObject()->property("text").value<QColor>();
    ASSERT_TRUE(preferences->setString(shell_keys::themeMode, QStringLiteral("dark")));
    // The stored choice applies before the load first waits.
    auto loading = AppTheme::load();
    QVariantAnimation& animation = AppTheme::colorAnimation();
    ASSERT_EQ(animation.state(), QAbstractAnimation::Running);
    animation.pause();
    animation.setCurrentTime(animation.duration() / 2);
    EXPECT_LT(distance(view->rootObject()->property("text").value<QColor>(),
                       GlassStyle::lerpColor(before, AppTheme::dark().onSurface, 0.5)),
              0.015);
    // The load was left pending while the colours were inspected. It is run to its end before the
    // final reading, so that anything it still changes is included.
    testing_support::runTask(std::move(loading));
    settleTheme();
    EXPECT_EQ(view->rootObject()->property("text").value<QColor>(), AppTheme::dark().onSurface);
}

// WCAG relative luminance and contrast ratio.
double luminance(const QColor& c) {
    // Undoes the sRGB curve for a channel from 0 to 1. The weights below add up to 1, so white has
    // luminance 1 and black 0.
    const auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The order of the arguments does not matter. White on black gives 1.05 / 0.05 = 21, and two equal
// colours give 1.
double contrast(const QColor& a, const QColor& b) {
    const double x = luminance(a);
    const double y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// darkForm is the panel's own dark property, independent of the mode of the theme.
struct PanelCase {
    const char* name;
    AppThemeMode mode;
    bool darkForm;
};

class FlatPanel : public ControlsView, public ::testing::WithParamInterface<PanelCase> {};

// Without the blur the panel's text must read over a white picture as over a black one.
TEST_P(FlatPanel, TextReadsOverLightAndDarkPictures) {
    AppTheme::setMode(GetParam().mode);
    // Both the fill and the text colour are read below, and in the middle of an animation they
    // would belong to neither theme.
    settleTheme();
    // Declared before the component and the panel, so it is destroyed after both. No window is
    // needed, as only properties are read.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral("import QtQuick\nimport Vexalune\nGlassPanel {}"), QUrl());
    // The property is set as the object is created, so its bindings see the wanted form from the
    // start. The caller owns the result.
    std::unique_ptr<QObject> panel(
        component.createWithInitialProperties({{QStringLiteral("dark"), GetParam().darkForm}}));
    ASSERT_NE(panel, nullptr) << component.errorString().toStdString();
    // The fill matters here only in the fallback without blur, so a blurred panel would make the
    // check meaningless.
    ASSERT_FALSE(panel->property("blurred").toBool());
    const QColor fillColour = colour(panel.get(), "fill");
    // The dark form carries white text; the others the theme's text.
    const QColor textColour =
        GetParam().darkForm ? QColor(Qt::white) : AppTheme::scheme().onSurface;
    for (const QColor& picture : {QColor(Qt::white), QColor(Qt::black), QColor(128, 128, 128)}) {
        SCOPED_TRACE(picture.name().toStdString());
        // The fill is laid over the picture and the text is measured against the result. As an
        // example, black at half opacity over white gives a grey of luminance 0.214, and white
        // text on it reaches only 1.05 / 0.264, about 3.98, which would fail: the fill has to be
        // denser than that.
        EXPECT_GE(contrast(textColour, GlassStyle::alphaBlend(fillColour, picture)), 4.5);
    }
}

// The dark form is tried in both themes because its text stays white while the theme's own text
// colour changes.
INSTANTIATE_TEST_SUITE_P(
    Panels, FlatPanel,
    ::testing::Values(PanelCase{"darkTheme", AppThemeMode::Dark, false},
                      PanelCase{"lightTheme", AppThemeMode::Light, false},
                      PanelCase{"blackTheme", AppThemeMode::Black, false},
                      PanelCase{"darkFormInTheDarkTheme", AppThemeMode::Dark, true},
                      PanelCase{"darkFormInTheLightTheme", AppThemeMode::Light, true}),
    testing_support::CaseName{});

} // namespace
