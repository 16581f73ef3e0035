/*
 * Checks the values behind the glass look without opening a window: colours derived from a primary
 * colour, their mixing, the glow positions, the choice between blur and flat, and the style the
 * theme aims for. Most checks are tables of cases fed to a parameterised test, so a new case is
 * usually just a new row. Expected colours are written out as numbers, except in the theme test,
 * which compares against GlassStyle::from() and so relies on the style tests for the values
 * themselves. That last test also changes the process-wide theme and has to put it back.
 */
#include "app/look/app_theme.h"
#include "app/look/glass_effects.h"
#include "app/look/glass_glow_item.h"
#include "app/look/glass_style.h"
#include "app/look/glass_theme.h"

#include "support/case_name.h"
#include "support/temporary_preferences.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Channels within one step of 8 bits.
void expectColor(const QColor& actual, const QColor& expected) {
    // The extra 0.01 of a step absorbs floating-point error, so a channel that is off by exactly
    // 1/255 still passes.
    EXPECT_NEAR(actual.redF(), expected.redF(), 1.01 / 255) << "red";
    EXPECT_NEAR(actual.greenF(), expected.greenF(), 1.01 / 255) << "green";
    EXPECT_NEAR(actual.blueF(), expected.blueF(), 1.01 / 255) << "blue";
    EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 1.01 / 255) << "alpha";
}

QColor white(double alpha) {
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha));
}

// An invalid QColor() marks a value the case leaves unchecked. An invalid sheet skips the menu as
// well, so a row has to give both or neither.
struct StyleCase {
    const char* name;
    QColor primary;
    bool dark;
    bool black;
    QColor background;
    // Degrees in the order of glows(): the primary's hue, then 55 more, then 50 less, wrapped into
    // 0..360. For hue 340 that is 340, 395 - 360 = 35, and 290.
    double hues[3];
    // The second and third are 0.85 and 0.8 of the first: 0.5 gives 0.425 and 0.4.
    double alphas[3];
    double lightness;
    QColor panel;
    QColor border;
    QColor sheet;
    QColor menu;
};

// Backgrounds: primary at 0.08 over #0C0C12 (dark) or 0.10 over white (light). Sheet and menu:
// white at 0.06 / 0.10 over the background, then alpha 0.62 / 0.95 (dark).
const StyleCase kStyles[] = {
    {"DeepPurpleDark",
     QColor(0x67, 0x3A, 0xB7),
     true,
     false,
     QColor(0x13, 0x10, 0x1F),
     {261.6, 316.6, 211.6},
     {0.5, 0.425, 0.4},
     0.5,
     white(0.07),
     white(0.14),
     QColor::fromRgbF(0.1311F, 0.1178F, 0.1750F, 0.62F),
     QColor::fromRgbF(0.1680F, 0.1553F, 0.2101F, 0.95F)},
    {"DeepPurpleLight",
     QColor(0x67, 0x3A, 0xB7),
     false,
     false,
     QColor(0xF0, 0xEB, 0xF8),
     {261.6, 316.6, 211.6},
     {0.55, 0.4675, 0.44},
     0.62,
     white(0.45),
     white(0.7),
     white(0.88),
     white(0.95)},
    {"DeepPurpleBlack",
     QColor(0x67, 0x3A, 0xB7),
     true,
     true,
     QColor(0, 0, 0),
     {261.6, 316.6, 211.6},
     {0.22, 0.187, 0.176},
     0.5,
     white(0.07),
     white(0.14),
     QColor::fromRgbF(0.06F, 0.06F, 0.06F, 0.62F),
     QColor::fromRgbF(0.1F, 0.1F, 0.1F, 0.95F)},
    {"Hue340Dark",
     QColor::fromHslF(340.0F / 360.0F, 0.7F, 0.5F),
     true,
     false,
     QColor(),
     {340, 35, 290},
     {0.5, 0.425, 0.4},
     0.5,
     white(0.07),
     white(0.14),
     QColor(),
     QColor()},
    {"GreyHasHueZero",
     QColor(0x80, 0x80, 0x80),
     false,
     false,
     QColor(0xF2, 0xF2, 0xF2),
     {0, 55, 310},
     {0.55, 0.4675, 0.44},
     0.62,
     white(0.45),
     white(0.7),
     white(0.88),
     white(0.95)},
};

class GlassStyleFrom : public ::testing::TestWithParam<StyleCase> {};

TEST_P(GlassStyleFrom, GivesTheBackdropGlowsAndFills) {
    const StyleCase& c = GetParam();
    const GlassStyle style = GlassStyle::from(c.primary, c.dark, c.black);
    if (c.background.isValid()) {
        expectColor(style.background(), c.background);
    }
    ASSERT_EQ(style.glows().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QColor glow = style.glows()[i];
        // This is a plain difference that does not wrap at 360: a glow at 359.9 would fail against
        // an expected 0.
        EXPECT_NEAR(GlassStyle::hslHue(glow), c.hues[i], 0.6) << "glow " << i;
        EXPECT_NEAR(glow.alphaF(), c.alphas[i], 1e-3) << "glow " << i;
        // Saturation is the same for every primary, so even the grey case, which has no hue of its
        // own, must give coloured glows starting at hue 0.
        EXPECT_NEAR(glow.toHsl().hslSaturationF(), 0.8, 0.01) << "glow " << i;
        EXPECT_NEAR(glow.toHsl().lightnessF(), c.lightness, 0.01) << "glow " << i;
    }
    expectColor(style.panel(), c.panel);
    expectColor(style.border(), c.border);
    if (c.sheet.isValid()) {
        expectColor(style.sheet(), c.sheet);
        expectColor(style.menu(), c.menu);
    }
}

// gtest accepts only unique names of letters, digits and underscores for parameterised cases,
// which limits what a row may be called.
INSTANTIATE_TEST_SUITE_P(Cases, GlassStyleFrom, ::testing::ValuesIn(kStyles),
                         testing_support::CaseName{});

struct HueCase {
    const char* name;
    QColor color;
    double hue;
};

const HueCase kHues[] = {
    {"Red", QColor(255, 0, 0), 0},
    {"Green", QColor(0, 255, 0), 120},
    {"Blue", QColor(0, 0, 255), 240},
    {"Magenta", QColor(255, 0, 255), 300},
    {"RoseWrapsBelowZero", QColor(255, 0, 85), 340},
    {"Black", QColor(0, 0, 0), 0},
    {"Indigo", QColor(0x3F, 0x51, 0xB5), 230.8},
};

class GlassStyleHue : public ::testing::TestWithParam<HueCase> {};

// The rose case covers the negative branch: with red the largest channel, 60 * (0 - 85) / 255 is
// -20, which has to come back as 340. Black has no spread between its channels, so the hue must
// fall back to 0 instead of dividing by zero.
TEST_P(GlassStyleHue, IsTheHslHueInDegrees) {
    EXPECT_NEAR(GlassStyle::hslHue(GetParam().color), GetParam().hue, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Cases, GlassStyleHue, ::testing::ValuesIn(kHues),
                         testing_support::CaseName{});

// With no style to move towards, the amount is ignored: 0.7 still gives back an equal style.
TEST(GlassStyleLerp, WithoutAnotherStyleIsThisStyle) {
    const GlassStyle a = GlassStyle::from(QColor(0x21, 0x96, 0xF3), true);
    EXPECT_EQ(a.lerp(std::nullopt, 0.7), a);
}

TEST(GlassStyleLerp, EndsOnBothStylesAndMixesEveryColourPairwiseBetween) {
    const GlassStyle a = GlassStyle::from(QColor(0x21, 0x96, 0xF3), true);
    const GlassStyle b = GlassStyle::from(QColor(0xF4, 0x43, 0x36), false);
    EXPECT_EQ(a.lerp(b, 0.0), a);
    const GlassStyle end = a.lerp(b, 1.0);
    expectColor(end.background(), b.background());
    expectColor(end.sheet(), b.sheet());
    // The dark panel is white at 0.07 and the light one white at 0.45, so halfway is (0.07 + 0.45)
    // / 2 = 0.26.
    const GlassStyle mid = a.lerp(b, 0.5);
    expectColor(mid.panel(), white(0.26));
    for (int i = 0; i < 3; ++i) {
        expectColor(end.glows()[i], b.glows()[i]);
        EXPECT_NEAR(mid.glows()[i].alphaF(), (a.glows()[i].alphaF() + b.glows()[i].alphaF()) / 2,
                    1e-3);
        // Red is the plain average of the two, not weighted by alpha, although the glows differ in
        // alpha (0.5 against 0.55 for the first).
        EXPECT_NEAR(mid.glows()[i].redF(), (a.glows()[i].redF() + b.glows()[i].redF()) / 2, 1e-3);
    }
}

TEST(GlassStyleAlphaBlend, TransparentForegroundLeavesTheBackground) {
    EXPECT_EQ(GlassStyle::alphaBlend(QColor(255, 0, 0, 0), QColor(1, 2, 3)), QColor(1, 2, 3));
}

// The black hidden in the fully transparent background must not darken the result: the white stays
// white at alpha 0.5.
TEST(GlassStyleAlphaBlend, OverTransparentKeepsTheForeground) {
    expectColor(GlassStyle::alphaBlend(white(0.5), QColor(0, 0, 0, 0)), white(0.5));
}

// An alignment runs from -1 to 1 across each side, so a centre is (a + 1) / 2 of that side. In the
// landscape case the first glow is at 0.05 * 1000 = 50 and 0.075 * 600 = 45, with radius 0.95 *
// 600 = 570. A centre may sit right on an edge.
struct GlowPlaceCase {
    const char* name;
    QSizeF size;
    QPointF centres[3];
    double radii[3];
};

// Alignment (-0.9, -0.85) r 0.95, (1, -0.1) r 0.85, (-0.6, 1) r 1 of the shorter side.
const GlowPlaceCase kGlowPlaces[] = {
    {"Landscape", QSizeF(1000, 600), {{50, 45}, {1000, 270}, {200, 600}}, {570, 510, 600}},
    {"Portrait", QSizeF(400, 800), {{20, 60}, {400, 360}, {80, 800}}, {380, 340, 400}},
};

class GlassGlowGeometry : public ::testing::TestWithParam<GlowPlaceCase> {};

TEST_P(GlassGlowGeometry, PlacesTheGlowsByAlignmentAndTheShorterSide) {
    const auto glows = GlassGlowItem::glowGeometry(GetParam().size);
    ASSERT_EQ(glows.size(), 3U);
    // Compared index by index, so the order of the glows is part of the contract as well as their
    // places.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(glows[i].centre.x(), GetParam().centres[i].x(), 1e-9) << i;
        EXPECT_NEAR(glows[i].centre.y(), GetParam().centres[i].y(), 1e-9) << i;
        EXPECT_NEAR(glows[i].radius, GetParam().radii[i], 1e-9) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GlassGlowGeometry, ::testing::ValuesIn(kGlowPlaces),
                         testing_support::CaseName{});

// softwareRasteriser comes last with a default, so rows about real hardware can leave it out.
struct BlurChoiceCase {
    const char* name;
    QSGRendererInterface::GraphicsApi api;
    const char* override;
    bool blur;
    bool softwareRasteriser = false;
};

// The rows fix an order of precedence. An API without shaders is flat whatever is asked. Then
// "flat" switches blur off, with case and surrounding spaces ignored. "blur" switches it on even
// on a software rasteriser. Any other text counts as no override, so the rasteriser decides.
const BlurChoiceCase kBlurChoices[] = {
    {"OpenGlBlurs", QSGRendererInterface::OpenGL, "", true},
    {"VulkanBlurs", QSGRendererInterface::Vulkan, "", true},
    {"SoftwareIsFlat", QSGRendererInterface::Software, "", false},
    {"SoftwareStaysFlatWhenAskedToBlur", QSGRendererInterface::Software, "blur", false},
    {"OpenVgIsFlat", QSGRendererInterface::OpenVG, "", false},
    {"OverrideMakesOpenGlFlat", QSGRendererInterface::OpenGL, " FLAT ", false},
    {"UnknownOverrideBlurs", QSGRendererInterface::OpenGL, "fancy", true},
    {"SoftwareRasteriserIsFlat", QSGRendererInterface::OpenGL, "", false, true},
    {"SoftwareRasteriserBlursWhenAsked", QSGRendererInterface::OpenGL, "blur", true, true},
    {"UnknownOverrideOnASoftwareRasteriserIsFlat", QSGRendererInterface::OpenGL, "fancy", false,
     true},
};

class GlassEffectsChoice : public ::testing::TestWithParam<BlurChoiceCase> {};

TEST_P(GlassEffectsChoice, BlursOnlyWhereShadersRunAndNobodyAskedForFlat) {
    EXPECT_EQ(GlassEffects::chooseBlur(GetParam().api, QByteArray(GetParam().override),
                                       GetParam().softwareRasteriser),
              GetParam().blur);
}

TEST(GlassEffectsRenderer, SoftwareRasterisersAreKnownByName) {
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe",
                             "Mesa Software Rasterizer", "Mesa swrast"}) {
        EXPECT_TRUE(GlassEffects::isSoftwareRasteriser(QByteArray(name))) << name;
    }
    // These names share words with the software ones: the AMD name contains "LLVM" and the Intel
    // one "Mesa", so neither word alone may count as a match. An empty name is not taken for
    // software either.
    for (const char* name : {"", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
                             "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)",
                             "NVIDIA GeForce RTX 3060/PCIe/SSE2"}) {
        EXPECT_FALSE(GlassEffects::isSoftwareRasteriser(QByteArray(name))) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GlassEffectsChoice, ::testing::ValuesIn(kBlurChoices),
                         testing_support::CaseName{});

struct ThemeFollowCase {
    const char* name;
    AppThemeMode mode;
    int accent;
    bool dark;
    bool black;
};

const ThemeFollowCase kThemeFollows[] = {
    {"LightBlue", AppThemeMode::Light, 2, false, false},
    {"DarkTeal", AppThemeMode::Dark, 3, true, false},
    {"BlackRed", AppThemeMode::Black, 6, true, true},
};

class GlassThemeFollow : public ::testing::TestWithParam<ThemeFollowCase> {
protected:
    // Mode and accent outlive a single test, so they are reset here. TearDown runs before the
    // fixture's members are destroyed, so the temporary preferences still exist during these
    // calls.
    void TearDown() override {
        AppTheme::setMode(AppThemeMode::Dark);
        AppTheme::setAccent(0);
    }
    testing_support::TemporaryPreferences preferences;
};

TEST_P(GlassThemeFollow, StyleHeadsForTheStyleOfTheThemeInUse) {
    AppTheme::setMode(GetParam().mode);
    AppTheme::setAccent(GetParam().accent);
    // Built only after both setters, because scheme() reflects the mode and accent in force at the
    // time of the call.
    const GlassStyle expected =
        GlassStyle::from(AppTheme::scheme().primary, GetParam().dark, GetParam().black);
    // The comparison is exact and uses the target, so it does not depend on how far a change from
    // the previous style has got.
    EXPECT_EQ(GlassTheme::instance().targetStyle(), expected);
    EXPECT_EQ(GlassTheme::instance().dark(), GetParam().dark);
    if (GetParam().black) {
        EXPECT_EQ(GlassTheme::instance().targetStyle().background(), QColor(0, 0, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GlassThemeFollow, ::testing::ValuesIn(kThemeFollows),
                         testing_support::CaseName{});

} // namespace
