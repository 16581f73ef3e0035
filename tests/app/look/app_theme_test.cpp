// The theme choice: loading and storing mode and accent, the seed, the glass schemes and the
// desktop-driven system mode.
#include "app/look/app_theme.h"
#include "app/stores/shell_preference_keys.h"
#include "engine/local_messenger_pair.h"
#include "engine/method_channel.h"

#include "support/case_name.h"
#include "support/fake_system_color_scheme.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QVariantAnimation>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

// The QML module is linked in statically, and this reference is what pulls its plugin into the
// test program; without it, the QML test at the end could not import Vexalune. It stands outside
// the anonymous namespace because it declares a symbol defined elsewhere.
Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

using testing_support::runTask;

// The seed of accent 0, and the colour expected wherever a stored or given accent can't be used.
const QColor deepPurple(0x67, 0x3A, 0xB7);

// AppTheme's state is static and carries over from test to test. The fixture therefore swaps the
// desktop, the device query and the preferences for its own and loads once, so a test starts in
// dark mode with accent 0 and no device colour.
class AppThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppTheme::setSystemColorScheme(&desktop_);
        AppTheme::setDeviceAccentQuery({});
        AppTheme::setSystemColor(std::nullopt);
        // Loading comes last because it also runs the device query: with the query cleared first,
        // no colour can come in from outside the test.
        runTask(AppTheme::load());
    }

    void TearDown() override {
        // The fake desktop dies with the fixture, so AppTheme has to stop using its pointer here.
        AppTheme::setSystemColorScheme(nullptr);
        AppTheme::setDeviceAccentQuery({});
        AppTheme::setSystemColor(std::nullopt);
    }

    // Stores the values and loads them as the next start would.
    void loadStored(const std::optional<PreferenceValue>& mode,
                    const std::optional<PreferenceValue>& accent) {
        // No value means that nothing is written, and the key keeps whatever it had. A caller that
        // wants the key absent has to remove it first.
        if (mode) {
            ASSERT_TRUE(preferences_->set(shell_keys::themeMode, *mode));
        }
        if (accent) {
            ASSERT_TRUE(preferences_->set(shell_keys::themeAccent, *accent));
        }
        runTask(AppTheme::load());
    }

    testing_support::TemporaryPreferences preferences_;
    testing_support::FakeSystemColorScheme desktop_;
};

// What the stored values load as.
struct LoadCase {
    const char* name;
    std::optional<PreferenceValue> mode;
    std::optional<PreferenceValue> accent;
    AppThemeMode expectedMode;
    int expectedAccent;
    QColor expectedSeed;
};

class AppThemeLoad : public AppThemeTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(AppThemeLoad, GivesTheStoredChoiceOrTheDefault) {
    const LoadCase& c = GetParam();
    // Start from a choice other than the defaults, so that loading has to change it.
    AppTheme::setMode(AppThemeMode::System);
    AppTheme::setAccent(4);
    // The two setters above also write to the preferences. Without the removals, the case with
    // nothing stored would load System and accent 4 back instead of the defaults.
    ASSERT_TRUE(preferences_->remove(shell_keys::themeMode));
    ASSERT_TRUE(preferences_->remove(shell_keys::themeAccent));

    loadStored(c.mode, c.accent);
    EXPECT_EQ(AppTheme::mode(), c.expectedMode);
    EXPECT_EQ(AppTheme::accent(), c.expectedAccent);
    EXPECT_EQ(AppTheme::seedColor(), c.expectedSeed);
}

// Mode names are matched exactly, so "BLACK" and "Light" fall back to Dark. The accent has to be
// stored as an integer from -1 to 7: 8, 9 and -2 fall back to 0, and so do the text "3" and the
// real number 3.0, which are not converted. Accent -1 stands for the device's colour; it is kept
// as -1 and shows deep purple as long as no device colour is known.
INSTANTIATE_TEST_SUITE_P(
    StoredValues, AppThemeLoad,
    ::testing::Values(
        LoadCase{"nothingStored", std::nullopt, std::nullopt, AppThemeMode::Dark, 0, deepPurple},
        LoadCase{"system", QStringLiteral("system"), std::nullopt, AppThemeMode::System, 0,
                 deepPurple},
        LoadCase{"light", QStringLiteral("light"), std::nullopt, AppThemeMode::Light, 0,
                 deepPurple},
        LoadCase{"dark", QStringLiteral("dark"), std::nullopt, AppThemeMode::Dark, 0, deepPurple},
        LoadCase{"black", QStringLiteral("black"), std::nullopt, AppThemeMode::Black, 0,
                 deepPurple},
        LoadCase{"modeInOtherCase", QStringLiteral("BLACK"), std::nullopt, AppThemeMode::Dark, 0,
                 deepPurple},
        LoadCase{"modeCapitalised", QStringLiteral("Light"), std::nullopt, AppThemeMode::Dark, 0,
                 deepPurple},
        LoadCase{"modeEmpty", QString(), std::nullopt, AppThemeMode::Dark, 0, deepPurple},
        LoadCase{"modeOfAnotherType", qint64(1), std::nullopt, AppThemeMode::Dark, 0, deepPurple},
        LoadCase{"accentIndigo", std::nullopt, qint64(1), AppThemeMode::Dark, 1,
                 QColor(0x3F, 0x51, 0xB5)},
        LoadCase{"accentBlue", std::nullopt, qint64(2), AppThemeMode::Dark, 2,
                 QColor(0x21, 0x96, 0xF3)},
        LoadCase{"accentTeal", std::nullopt, qint64(3), AppThemeMode::Dark, 3,
                 QColor(0x00, 0x96, 0x88)},
        LoadCase{"accentGreen", std::nullopt, qint64(4), AppThemeMode::Dark, 4,
                 QColor(0x4C, 0xAF, 0x50)},
        LoadCase{"accentOrange", std::nullopt, qint64(5), AppThemeMode::Dark, 5,
                 QColor(0xFF, 0x98, 0x00)},
        LoadCase{"accentRed", std::nullopt, qint64(6), AppThemeMode::Dark, 6,
                 QColor(0xF4, 0x43, 0x36)},
        LoadCase{"accentPink", std::nullopt, qint64(7), AppThemeMode::Dark, 7,
                 QColor(0xE9, 0x1E, 0x63)},
        LoadCase{"accentAboveRange", std::nullopt, qint64(9), AppThemeMode::Dark, 0, deepPurple},
        LoadCase{"accentEight", std::nullopt, qint64(8), AppThemeMode::Dark, 0, deepPurple},
        LoadCase{"accentBelowRange", std::nullopt, qint64(-2), AppThemeMode::Dark, 0, deepPurple},
        LoadCase{"deviceAccentWithoutDeviceColour", std::nullopt, qint64(-1), AppThemeMode::Dark,
                 -1, deepPurple},
        LoadCase{"accentOfAnotherType", std::nullopt, QStringLiteral("3"), AppThemeMode::Dark, 0,
                 deepPurple},
        LoadCase{"accentAsReal", std::nullopt, 3.0, AppThemeMode::Dark, 0, deepPurple}),
    testing_support::CaseName{});

TEST_F(AppThemeTest, DeviceAccentUsesTheDeviceColour) {
    AppTheme::setAccent(-1);
    // The colour arrives after the accent was chosen, so the seed has to follow a later device
    // colour as well.
    AppTheme::setSystemColor(QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(AppTheme::seedColor(), QColor(0x12, 0x34, 0x56));
}

struct DeviceAnswerCase {
    const char* name;
    // What the device query does: answer a colour, answer none, or fail.
    enum class Answer { Colour, None, Failure } answer;
    // No value means that the colour known before has to stay.
    std::optional<QColor> expected;
};

class DeviceAccentAnswer : public AppThemeTest,
                           public ::testing::WithParamInterface<DeviceAnswerCase> {};

TEST_P(DeviceAccentAnswer, SetsTheDeviceColourOnlyWhenOneComes) {
    // A colour is already known, so a load that wrongly clears it can be told from one that leaves
    // it alone.
    const QColor earlier(0x20, 0x20, 0x20);
    AppTheme::setSystemColor(earlier);
    const auto answer = GetParam().answer;
    // The lambda is a coroutine, so the exception is carried in its task and surfaces when the
    // query's result is awaited, not when the query is called.
    AppTheme::setDeviceAccentQuery([answer]() -> QCoro::Task<std::optional<QColor>> {
        if (answer == DeviceAnswerCase::Answer::Failure) {
            throw std::runtime_error("missing handler");
        }
        if (answer == DeviceAnswerCase::Answer::None) {
            co_return std::nullopt;
        }
        co_return QColor(0x00, 0x80, 0xFF);
    });
    // The query runs as part of loading. Its failure must not stop the load, which is expected to
    // go on with the earlier colour.
    runTask(AppTheme::load());
    EXPECT_EQ(AppTheme::systemColor(), GetParam().expected.value_or(earlier));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DeviceAccentAnswer,
    ::testing::Values(DeviceAnswerCase{"colour", DeviceAnswerCase::Answer::Colour,
                                       QColor(0x00, 0x80, 0xFF)},
                      DeviceAnswerCase{"none", DeviceAnswerCase::Answer::None, std::nullopt},
                      DeviceAnswerCase{"failure", DeviceAnswerCase::Answer::Failure, std::nullopt}),
    testing_support::CaseName{});

// The device channel as the host leaves it (no handler) and as a phone would answer it.
struct ChannelCase {
    const char* name;
    // No value: nobody handles the channel.
    std::optional<engine::EncodableValue> answer;
    std::optional<QColor> expected;
};

class DeviceChannelAnswer : public AppThemeTest,
                            public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(DeviceChannelAnswer, GivesTheDeviceColour) {
    engine::LocalMessengerPair messengers;
    engine::MethodChannel device(messengers.host(), QStringLiteral("vexalune/device"));
    QString askedMethod;
    // Without an answer no handler is registered, and the call then goes out to a channel that
    // nobody serves.
    if (const auto& answer = GetParam().answer) {
        device.setMethodCallHandler([&](engine::MethodCall call, engine::MethodResult result) {
            askedMethod = call.method;
            result.success(*answer);
        });
    }
    // Replaces the empty query from SetUp with one that asks over this messenger, so the load that
    // follows goes through the real channel code.
    AppTheme::useDeviceChannel(messengers.app());
    runTask(AppTheme::load());
    // The handler captures locals by reference and the query uses the local messenger pair, so
    // both are removed before those go out of scope.
    device.setMethodCallHandler({});
    AppTheme::setDeviceAccentQuery({});
    EXPECT_EQ(AppTheme::systemColor(), GetParam().expected);
    // With no handler nothing records a method name, so the name is checked only where an answer
    // was given.
    if (GetParam().answer) {
        EXPECT_EQ(askedMethod, QStringLiteral("accentColor"));
    }
}

// The number is read as 0xAARRGGBB. For 0x80336699 the alpha is 0x80 and the colour 33 66 99. The
// signed case, -16777216, has the low 32 bits 0xFF000000, which is opaque black. Null gives no
// colour, and neither does text, even when it spells one as "#ff0000" does.
INSTANTIATE_TEST_SUITE_P(
    Answers, DeviceChannelAnswer,
    ::testing::Values(
        ChannelCase{"noHandler", std::nullopt, std::nullopt},
        ChannelCase{"opaqueArgb", engine::EncodableValue::integer(0xFF336699),
                    QColor(0x33, 0x66, 0x99)},
        // The top byte is alpha; a negative 32-bit integer is the same bits.
        ChannelCase{"translucentArgb", engine::EncodableValue::integer(0x80336699),
                    QColor(0x33, 0x66, 0x99, 0x80)},
        ChannelCase{"signedArgb", engine::EncodableValue::integer(-16777216), QColor(0, 0, 0)},
        ChannelCase{"null", engine::EncodableValue(), std::nullopt},
        ChannelCase{"text", engine::EncodableValue(QStringLiteral("#ff0000")), std::nullopt}),
    testing_support::CaseName{});

TEST_F(AppThemeTest, ChoicesAreStoredAndLoadedAtTheNextStart) {
    AppTheme::setMode(AppThemeMode::Black);
    AppTheme::setAccent(5);
    EXPECT_EQ(preferences_->getString(shell_keys::themeMode), QStringLiteral("black"));
    EXPECT_EQ(preferences_->getInt(shell_keys::themeAccent), 5);
    {
        // Another, empty store in between brings the defaults back.
        const testing_support::TemporaryPreferences empty;
        // AppTheme still holds Black and 5 in memory. Loading from an empty store first wipes
        // them, so the last two checks can pass only if the values are really read back from the
        // preferences.
        runTask(AppTheme::load());
        EXPECT_EQ(AppTheme::mode(), AppThemeMode::Dark);
        EXPECT_EQ(AppTheme::accent(), 0);
    }
    // The inner store is gone by now; reopening brings the first one back with the values the
    // setters wrote to it.
    preferences_.reopen();
    runTask(AppTheme::load());
    EXPECT_EQ(AppTheme::mode(), AppThemeMode::Black);
    EXPECT_EQ(AppTheme::accent(), 5);
}

TEST_F(AppThemeTest, SettersNotifyBeforeTheyStore) {
    // The starting text is a marker: if the signal never comes, it stays and the check below
    // fails. Nothing is stored before setMode(), so a handler that runs ahead of the write finds
    // no value.
    std::optional<QString> storedWhenNotified = QStringLiteral("not notified");
    // AppTheme's instance outlives this test. The connection ends with the receiver, which is
    // destroyed before the string that the lambda writes to.
    QObject receiver;
    QObject::connect(&AppTheme::instance(), &AppTheme::modeChanged, &receiver,
                     [&] { storedWhenNotified = preferences_->getString(shell_keys::themeMode); });
    AppTheme::setMode(AppThemeMode::Light);
    EXPECT_EQ(storedWhenNotified, std::nullopt);
    EXPECT_EQ(preferences_->getString(shell_keys::themeMode), QStringLiteral("light"));
}

TEST_F(AppThemeTest, EachChangeNotifiesOnceAndRepeatsNotAtAll) {
    QSignalSpy changes(&AppTheme::instance(), &AppTheme::changes);
    AppTheme::setMode(AppThemeMode::Light);
    AppTheme::setMode(AppThemeMode::Light);
    AppTheme::setAccent(3);
    AppTheme::setAccent(3);
    AppTheme::setSystemColor(QColor(1, 2, 3));
    AppTheme::setSystemColor(QColor(1, 2, 3));
    // Six calls make three changes: Dark to Light, accent 0 to 3, and no device colour to one. The
    // device colour counts although accent 3 doesn't use it.
    EXPECT_EQ(changes.count(), 3);
}

// Any index is taken, though the palette has eight colours: the index is kept and stored as
// given, and an index outside the palette shows deep purple, the colour the next start loads
// for it (accent 0), so the look does not change at the restart.
TEST_F(AppThemeTest, AnAccentOutsideThePaletteShowsDeepPurple) {
    AppTheme::setAccent(9);
    EXPECT_EQ(AppTheme::accent(), 9);
    EXPECT_EQ(AppTheme::seedColor(), deepPurple);
    EXPECT_EQ(preferences_->getInt(shell_keys::themeAccent), 9);
    // Negative indexes other than -1 are outside the palette too. The -5 is stored like the 9
    // before it, and the load below turns it into 0.
    AppTheme::setAccent(-5);
    EXPECT_EQ(AppTheme::seedColor(), deepPurple);
    runTask(AppTheme::load());
    EXPECT_EQ(AppTheme::accent(), 0);
}

// The toolkit blend: each channel top * alpha + under * (1 - alpha), rounded.
QColor blend(const QColor& top, double alpha, const QColor& under) {
    // For example, a channel of 200 at alpha 0.08 over 12 gives 16 + 11.04 = 27.04, so 27.
    const auto mix = [alpha](int a, int b) {
        return static_cast<int>(std::lround(a * alpha + b * (1.0 - alpha)));
    };
    return QColor(mix(top.red(), under.red()), mix(top.green(), under.green()),
                  mix(top.blue(), under.blue()));
}

struct ModeCase {
    const char* name;
    AppThemeMode mode;
    bool desktopDark;
    // The toolkit has no black mode, so Black is expected to report Dark here; the difference lies
    // in the scheme's backdrop.
    AppTheme::ToolkitThemeMode toolkit;
    bool dark;
};

class ThemeModeChoice : public AppThemeTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ThemeModeChoice, PicksTheSchemeInUse) {
    const ModeCase& c = GetParam();
    // For the fixed modes the desktop is set to the opposite brightness, so a mode that wrongly
    // followed the desktop would be caught.
    desktop_.setPrefersDark(c.desktopDark);
    AppTheme::setMode(c.mode);
    EXPECT_EQ(AppTheme::themeMode(), c.toolkit);
    EXPECT_EQ(AppTheme::isDark(), c.dark);
    EXPECT_EQ(AppTheme::scheme().dark, c.dark);
    EXPECT_EQ(AppTheme::scheme(), c.dark ? AppTheme::dark() : AppTheme::light());
}

INSTANTIATE_TEST_SUITE_P(Modes, ThemeModeChoice,
                         ::testing::Values(ModeCase{"systemOnLightDesktop", AppThemeMode::System,
                                                    false, AppTheme::ToolkitThemeMode::System,
                                                    false},
                                           ModeCase{"systemOnDarkDesktop", AppThemeMode::System,
                                                    true, AppTheme::ToolkitThemeMode::System, true},
                                           ModeCase{"lightOnDarkDesktop", AppThemeMode::Light, true,
                                                    AppTheme::ToolkitThemeMode::Light, false},
                                           ModeCase{"darkOnLightDesktop", AppThemeMode::Dark, false,
                                                    AppTheme::ToolkitThemeMode::Dark, true},
                                           ModeCase{"blackOnLightDesktop", AppThemeMode::Black,
                                                    false, AppTheme::ToolkitThemeMode::Dark, true}),
                         testing_support::CaseName{});

TEST_F(AppThemeTest, SystemModeFollowsTheDesktopWithoutReloading) {
    AppTheme::setMode(AppThemeMode::System);
    // Created after setMode(), so the count covers just the two switches of the desktop.
    QSignalSpy changes(&AppTheme::instance(), &AppTheme::changes);
    desktop_.setPrefersDark(true);
    EXPECT_TRUE(AppTheme::isDark());
    desktop_.setPrefersDark(false);
    EXPECT_FALSE(AppTheme::isDark());
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(AppThemeTest, OtherModesIgnoreTheDesktop) {
    AppTheme::setMode(AppThemeMode::Light);
    QSignalSpy changes(&AppTheme::instance(), &AppTheme::changes);
    desktop_.setPrefersDark(true);
    EXPECT_FALSE(AppTheme::isDark());
    // Staying light isn't enough: a mode that doesn't depend on the desktop must not announce a
    // change either.
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(AppThemeTest, DarkSchemeSitsOnTheTintedNearBlackBackdrop) {
    const ColorScheme dark = AppTheme::dark();
    // The tint is worked out from the scheme's own primary: 8 percent of it over a near-black
    // base. The test thus pins the mixing and leaves the primary to the check further down.
    const QColor backdrop = blend(dark.primary, 0.08, QColor(0x0C, 0x0C, 0x12));
    EXPECT_TRUE(dark.dark);
    EXPECT_EQ(dark.surface, backdrop);
    EXPECT_EQ(dark.background, backdrop);
    // The primary stays the plain scheme's: only surfaces change.
    EXPECT_EQ(dark.primary, ColorScheme::fromSeed(deepPurple, true).primary);
}

TEST_F(AppThemeTest, LightSchemeSitsOnTheTintedWhiteBackdrop) {
    const ColorScheme light = AppTheme::light();
    EXPECT_FALSE(light.dark);
    // The light backdrop takes a slightly stronger tint, 10 percent of the primary over white.
    EXPECT_EQ(light.surface, blend(light.primary, 0.10, QColor(255, 255, 255)));
}

TEST_F(AppThemeTest, BlackModeMakesOnlyTheDarkBackdropPureBlack) {
    // Taken before the switch to Black, so that the comparison below shows the light scheme
    // unchanged by it.
    const ColorScheme ordinaryLight = AppTheme::light();
    AppTheme::setMode(AppThemeMode::Black);
    EXPECT_EQ(AppTheme::dark().surface, QColor(0, 0, 0));
    EXPECT_EQ(AppTheme::dark().background, QColor(0, 0, 0));
    EXPECT_EQ(AppTheme::light(), ordinaryLight);
    EXPECT_TRUE(AppTheme::isBlack());
}

struct ContainerCase {
    const char* name;
    bool dark;
    // From the lowest container to the highest, the same order as the levels array in the test.
    std::array<double, 5> alphas;
};

class SurfaceContainers : public AppThemeTest,
                          public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(SurfaceContainers, AreTranslucentWhite) {
    const ColorScheme s = GetParam().dark ? AppTheme::dark() : AppTheme::light();
    const QColor levels[] = {s.surfaceContainerLowest, s.surfaceContainerLow, s.surfaceContainer,
                             s.surfaceContainerHigh, s.surfaceContainerHighest};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // rgb() leaves the alpha out, so this compares the colour alone, and the alpha gets its
        // own check.
        EXPECT_EQ(levels[i].rgb(), qRgb(255, 255, 255));
        // The tolerance allows for an alpha rounded to 8 bits, where half a step is about 0.00196.
        // For example, 0.03 becomes 8/255, which is 0.0314.
        EXPECT_NEAR(levels[i].alphaF(), GetParam().alphas[i], 0.002);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Brightness, SurfaceContainers,
    ::testing::Values(ContainerCase{"dark", true, {0.03, 0.05, 0.07, 0.10, 0.13}},
                      ContainerCase{"light", false, {0.30, 0.40, 0.50, 0.60, 0.70}}),
    testing_support::CaseName{});

TEST_F(AppThemeTest, SchemesFollowTheAccent) {
    AppTheme::setAccent(2);
    // The dark scheme is checked by its primary and the light one by its tertiary, so both have to
    // be built anew from the seed of accent 2, and in more than the primary role.
    EXPECT_EQ(AppTheme::dark().primary,
              ColorScheme::fromSeed(QColor(0x21, 0x96, 0xF3), true).primary);
    EXPECT_EQ(AppTheme::light().tertiary,
              ColorScheme::fromSeed(QColor(0x21, 0x96, 0xF3), false).tertiary);
}

TEST_F(AppThemeTest, TabIndicatorIsTheTranslucentPrimary) {
    AppTheme::setMode(AppThemeMode::Dark);
    EXPECT_EQ(AppTheme::tabIndicatorFill().rgb(), AppTheme::dark().primary.rgb());
    // The fill is stronger on dark, 0.24, than on light, 0.16, and both are compared with room for
    // 8-bit rounding: 0.24 becomes 61/255, about 0.239.
    EXPECT_NEAR(AppTheme::tabIndicatorFill().alphaF(), 0.24, 0.003);
    AppTheme::setMode(AppThemeMode::Light);
    EXPECT_EQ(AppTheme::tabIndicatorFill().rgb(), AppTheme::light().primary.rgb());
    EXPECT_NEAR(AppTheme::tabIndicatorFill().alphaF(), 0.16, 0.003);
}

// QML sees the scheme in use and updates its bindings in place when the mode changes: the choice
// at once, the colours at the end of the theme's move.
TEST_F(AppThemeTest, QmlBindingsFollowAChange) {
    QQmlEngine engine;
    // The module's files are compiled into the program as resources, so the engine has to look for
    // imports there.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Vexalune
        QtObject {
            property color primary: AppTheme.primary
            property color surface: AppTheme.surface
            property bool dark: AppTheme.dark
            property bool modeIsDark: AppTheme.mode === AppThemeMode.Dark
            property color videoPrimary: AppTheme.darkScheme.primary
        }
    )",
                      QUrl(QStringLiteral("qrc:/theme_test.qml")));
    // The caller owns what create() returns. Declared after the engine, the object is destroyed
    // before it.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    EXPECT_TRUE(object->property("dark").toBool());
    EXPECT_TRUE(object->property("modeIsDark").toBool());
    EXPECT_EQ(object->property("primary").value<QColor>(), AppTheme::dark().primary);
    EXPECT_EQ(object->property("videoPrimary").value<QColor>(), AppTheme::dark().primary);

    AppTheme::setMode(AppThemeMode::Light);
    EXPECT_FALSE(object->property("dark").toBool());
    EXPECT_FALSE(object->property("modeIsDark").toBool());
    // The colours set out from where they were.
    EXPECT_EQ(object->property("primary").value<QColor>(), AppTheme::dark().primary);
    // The colours move by animation while the flags above switch at once. Jumping to the
    // animation's end gives the final colours without waiting for real time, and the check that it
    // is running shows that setMode() started it.
    QVariantAnimation& move = AppTheme::colorAnimation();
    ASSERT_EQ(move.state(), QAbstractAnimation::Running);
    move.setCurrentTime(move.duration());
    EXPECT_EQ(object->property("primary").value<QColor>(), AppTheme::light().primary);
    EXPECT_EQ(object->property("surface").value<QColor>(), AppTheme::light().surface);
    // Bound to darkScheme and not to the scheme in use, so it keeps the dark primary in light
    // mode.
    EXPECT_EQ(object->property("videoPrimary").value<QColor>(), AppTheme::dark().primary);
}

} // namespace
