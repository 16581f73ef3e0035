// The colour maths of the theme: CAM16 hue and chroma, tones, palettes and schemes from a seed.
#include "app/look/color_scheme.h"
#include "app/look/hct.h"
#include "app/look/tonal_palette.h"

#include "support/case_name.h"
#include "support/encoded_image.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Independent of the code under test: the sRGB transfer curve, relative luminance and CIE L*.
double channelLinear(int c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * channelLinear(c.red()) + 0.7152 * channelLinear(c.green()) +
           0.0722 * channelLinear(c.blue());
}

double lstar(const QColor& c) {
    const double y = luminance(c);
    return y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * 24389.0 / 27.0;
}

// WCAG contrast ratio.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

// Reference appearance values of the sRGB primaries and white under the standard viewing
// conditions, as published for the HCT colour space.
struct AppearanceCase {
    const char* name;
    QRgb rgb;
    double hue;
    double chroma;
    double tone;
};

class Cam16Appearance : public ::testing::TestWithParam<AppearanceCase> {};

TEST_P(Cam16Appearance, MatchesTheReferenceValues) {
    const AppearanceCase& c = GetParam();
    const Hct hct = Hct::fromColor(QColor::fromRgb(c.rgb));
    EXPECT_NEAR(hct.hue(), c.hue, 0.5);
    EXPECT_NEAR(hct.chroma(), c.chroma, 0.5);
    EXPECT_NEAR(hct.tone(), c.tone, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Primaries, Cam16Appearance,
    ::testing::Values(AppearanceCase{"red", 0xFF0000, 27.408, 113.358, 53.233},
                      AppearanceCase{"green", 0x00FF00, 142.139, 108.410, 87.737},
                      AppearanceCase{"blue", 0x0000FF, 282.788, 87.230, 32.302},
                      AppearanceCase{"white", 0xFFFFFF, 209.492, 2.869, 100.0}),
    testing_support::CaseName{});

TEST(Cam16Appearance, BlackHasNoChromaAndToneZero) {
    const Hct hct = Hct::fromColor(QColor(0, 0, 0));
    EXPECT_NEAR(hct.chroma(), 0.0, 1e-6);
    EXPECT_NEAR(hct.tone(), 0.0, 1e-6);
}

// A palette without chroma is the grey of each tone: the grey whose L* is the tone.
struct GreyCase {
    const char* name;
    double tone;
    int grey;
};

class GreyTone : public ::testing::TestWithParam<GreyCase> {};

TEST_P(GreyTone, IsTheGreyOfThatLightness) {
    const GreyCase& c = GetParam();
    EXPECT_EQ(TonalPalette(0.0, 0.0).tone(c.tone), QColor(c.grey, c.grey, c.grey));
}

// L* 50 is Y 0.1842, which the sRGB curve writes as 0.466, i.e. 119 of 255; likewise the others.
INSTANTIATE_TEST_SUITE_P(
    Greys, GreyTone,
    ::testing::Values(GreyCase{"tone0", 0, 0}, GreyCase{"tone10", 10, 0x1B},
                      GreyCase{"tone20", 20, 0x30}, GreyCase{"tone40", 40, 0x5E},
                      GreyCase{"tone50", 50, 0x77}, GreyCase{"tone80", 80, 0xC6},
                      GreyCase{"tone90", 90, 0xE2}, GreyCase{"tone99", 99, 0xFC},
                      GreyCase{"tone100", 100, 0xFF}),
    testing_support::CaseName{});

// Coloured palettes: every tone has its lightness, whatever the hue and however much chroma had to
// be given up to stay in sRGB.
struct PaletteCase {
    const char* name;
    double hue;
    double chroma;
};

class PaletteTones : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteTones, EachToneHasThatLightness) {
    const PaletteCase& c = GetParam();
    const TonalPalette palette(c.hue, c.chroma);
    for (int tone : {4, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 98}) {
        SCOPED_TRACE(tone);
        EXPECT_NEAR(lstar(palette.tone(tone)), tone, 0.6);
    }
}

// Rounding to 8-bit channels moves the hue of a faint colour more, hence the wider bound there.
TEST_P(PaletteTones, MidTonesKeepTheHue) {
    const PaletteCase& c = GetParam();
    const TonalPalette palette(c.hue, c.chroma);
    for (int tone : {30, 40, 50, 60, 70}) {
        SCOPED_TRACE(tone);
        const double hue = Hct::fromColor(palette.tone(tone)).hue();
        const double difference = std::abs(std::remainder(hue - c.hue, 360.0));
        EXPECT_LT(difference, std::max(2.0, 25.0 / c.chroma));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hues, PaletteTones,
    ::testing::Values(PaletteCase{"red", 25.0, 84.0}, PaletteCase{"yellow", 100.0, 60.0},
                      PaletteCase{"green", 142.0, 48.0}, PaletteCase{"cyan", 200.0, 36.0},
                      PaletteCase{"blue", 282.0, 36.0}, PaletteCase{"purple", 300.0, 120.0},
                      PaletteCase{"nearGrey", 60.0, 4.0}),
    testing_support::CaseName{});

TEST(PaletteTones, TheSeedComesBackAtItsOwnTone) {
    for (QRgb rgb : {0x673AB7u, 0x2196F3u, 0x4CAF50u, 0xFF9800u, 0xE91E63u}) {
        SCOPED_TRACE(rgb);
        const QColor seed = QColor::fromRgb(rgb);
        const Hct hct = Hct::fromColor(seed);
        const QColor back = Hct::toColor(hct.hue(), hct.chroma(), hct.tone());
        EXPECT_LE(std::abs(back.red() - seed.red()), 1);
        EXPECT_LE(std::abs(back.green() - seed.green()), 1);
        EXPECT_LE(std::abs(back.blue() - seed.blue()), 1);
    }
}

// Asking for more chroma than sRGB holds gives the most colourful colour of that hue and tone,
// which lies on the surface of the sRGB cube: one channel at 0 or at 255.
struct GamutCase {
    const char* name;
    double hue;
    double tone;
};

class GamutLimit : public ::testing::TestWithParam<GamutCase> {};

TEST_P(GamutLimit, TooMuchChromaGivesTheGamutEdge) {
    const GamutCase& c = GetParam();
    const QColor color = Hct::toColor(c.hue, 200.0, c.tone);
    const int channels[] = {color.red(), color.green(), color.blue()};
    EXPECT_TRUE(std::any_of(std::begin(channels), std::end(channels), [](int v) {
        return v <= 1 || v >= 254;
    })) << color.name().toStdString();
    EXPECT_NEAR(lstar(color), c.tone, 0.6);
    const double hue = Hct::fromColor(color).hue();
    EXPECT_LT(std::abs(std::remainder(hue - c.hue, 360.0)), 1.5);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, GamutLimit,
    ::testing::Values(GamutCase{"lightRed", 27.0, 80.0}, GamutCase{"darkRed", 27.0, 40.0},
                      GamutCase{"paleBlue", 282.0, 90.0}, GamutCase{"deepBlue", 282.0, 20.0},
                      GamutCase{"yellow", 100.0, 90.0}, GamutCase{"darkGreen", 142.0, 30.0}),
    testing_support::CaseName{});

// The published Material 3 values: the error palette (hue 25, chroma 84) at its role tones, and
// the primary tones of the baseline seed #6750A4 under the tonal-spot rule. One step of 8-bit
// rounding either way is allowed.
struct ReferenceCase {
    const char* name;
    QRgb seed;
    bool dark;
    QColor ColorScheme::*member;
    QRgb expected;
};

class SchemeReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(SchemeReference, MatchesThePublishedColour) {
    const ReferenceCase& c = GetParam();
    const QColor actual = ColorScheme::fromSeed(QColor::fromRgb(c.seed), c.dark).*c.member;
    const QColor expected = QColor::fromRgb(c.expected);
    EXPECT_LE(std::abs(actual.red() - expected.red()), 1) << actual.name().toStdString();
    EXPECT_LE(std::abs(actual.green() - expected.green()), 1) << actual.name().toStdString();
    EXPECT_LE(std::abs(actual.blue() - expected.blue()), 1) << actual.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Published, SchemeReference,
    ::testing::Values(
        ReferenceCase{"errorLight", 0x2196F3, false, &ColorScheme::error, 0xBA1A1A},
        ReferenceCase{"errorContainerLight", 0x2196F3, false, &ColorScheme::errorContainer,
                      0xFFDAD6},
        ReferenceCase{"onErrorContainerLight", 0x4CAF50, false, &ColorScheme::onErrorContainer,
                      0x410002},
        ReferenceCase{"errorDark", 0x673AB7, true, &ColorScheme::error, 0xFFB4AB},
        ReferenceCase{"onErrorDark", 0x673AB7, true, &ColorScheme::onError, 0x690005},
        ReferenceCase{"errorContainerDark", 0xFF9800, true, &ColorScheme::errorContainer, 0x93000A},
        ReferenceCase{"baselinePrimary", 0x6750A4, false, &ColorScheme::primary, 0x65558F},
        ReferenceCase{"baselinePrimaryContainer", 0x6750A4, false, &ColorScheme::primaryContainer,
                      0xE9DDFF}),
    testing_support::CaseName{});

// Schemes of the eight accents (their seed colours), light and dark.
struct SeedCase {
    const char* name;
    QRgb seed;
};

const SeedCase accentSeeds[] = {
    {"deepPurple", 0x673AB7}, {"indigo", 0x3F51B5}, {"blue", 0x2196F3}, {"teal", 0x009688},
    {"green", 0x4CAF50},      {"orange", 0xFF9800}, {"red", 0xF44336},  {"pink", 0xE91E63},
};

// The tone each role takes in the light and in the dark scheme, and the palette it comes from.
enum class Palette { Primary, Secondary, Tertiary, Neutral, NeutralVariant, Error };

struct RoleTone {
    const char* role;
    QColor ColorScheme::*member;
    Palette palette;
    double light;
    double dark;
};

const RoleTone roleTones[] = {
    {"primary", &ColorScheme::primary, Palette::Primary, 40, 80},
    {"onPrimary", &ColorScheme::onPrimary, Palette::Primary, 100, 20},
    {"primaryContainer", &ColorScheme::primaryContainer, Palette::Primary, 90, 30},
    {"onPrimaryContainer", &ColorScheme::onPrimaryContainer, Palette::Primary, 10, 90},
    {"secondary", &ColorScheme::secondary, Palette::Secondary, 40, 80},
    {"onSecondary", &ColorScheme::onSecondary, Palette::Secondary, 100, 20},
    {"secondaryContainer", &ColorScheme::secondaryContainer, Palette::Secondary, 90, 30},
    {"onSecondaryContainer", &ColorScheme::onSecondaryContainer, Palette::Secondary, 10, 90},
    {"tertiary", &ColorScheme::tertiary, Palette::Tertiary, 40, 80},
    {"onTertiary", &ColorScheme::onTertiary, Palette::Tertiary, 100, 20},
    {"tertiaryContainer", &ColorScheme::tertiaryContainer, Palette::Tertiary, 90, 30},
    {"onTertiaryContainer", &ColorScheme::onTertiaryContainer, Palette::Tertiary, 10, 90},
    {"error", &ColorScheme::error, Palette::Error, 40, 80},
    {"onError", &ColorScheme::onError, Palette::Error, 100, 20},
    {"errorContainer", &ColorScheme::errorContainer, Palette::Error, 90, 30},
    {"onErrorContainer", &ColorScheme::onErrorContainer, Palette::Error, 10, 90},
    {"surface", &ColorScheme::surface, Palette::Neutral, 98, 6},
    {"onSurface", &ColorScheme::onSurface, Palette::Neutral, 10, 90},
    {"background", &ColorScheme::background, Palette::Neutral, 98, 6},
    {"onBackground", &ColorScheme::onBackground, Palette::Neutral, 10, 90},
    {"surfaceVariant", &ColorScheme::surfaceVariant, Palette::NeutralVariant, 90, 30},
    {"onSurfaceVariant", &ColorScheme::onSurfaceVariant, Palette::NeutralVariant, 30, 80},
    {"outline", &ColorScheme::outline, Palette::NeutralVariant, 50, 60},
    {"outlineVariant", &ColorScheme::outlineVariant, Palette::NeutralVariant, 80, 30},
    {"inverseSurface", &ColorScheme::inverseSurface, Palette::Neutral, 20, 90},
    {"inverseOnSurface", &ColorScheme::inverseOnSurface, Palette::Neutral, 95, 20},
    {"inversePrimary", &ColorScheme::inversePrimary, Palette::Primary, 80, 40},
    {"surfaceContainerLowest", &ColorScheme::surfaceContainerLowest, Palette::Neutral, 100, 4},
    {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest, Palette::Neutral, 90, 22},
    {"shadow", &ColorScheme::shadow, Palette::Neutral, 0, 0},
};

struct SchemeCase {
    SeedCase seed;
    bool dark;
};

std::string schemeCaseName(const ::testing::TestParamInfo<SchemeCase>& param) {
    return std::string(param.param.seed.name) + (param.param.dark ? "Dark" : "Light");
}

std::vector<SchemeCase> schemeCases() {
    std::vector<SchemeCase> cases;
    for (const SeedCase& seed : accentSeeds) {
        cases.push_back({seed, false});
        cases.push_back({seed, true});
    }
    return cases;
}

class SchemeFromSeed : public ::testing::TestWithParam<SchemeCase> {
protected:
    QColor seed() const { return QColor::fromRgb(GetParam().seed.seed); }
    ColorScheme scheme() const { return ColorScheme::fromSeed(seed(), GetParam().dark); }
};

TEST_P(SchemeFromSeed, EveryRoleHasItsTone) {
    const ColorScheme s = scheme();
    EXPECT_EQ(s.dark, GetParam().dark);
    for (const RoleTone& role : roleTones) {
        SCOPED_TRACE(role.role);
        EXPECT_NEAR(lstar(s.*role.member), GetParam().dark ? role.dark : role.light, 0.6);
    }
}

// The accent's hue carries through the accent palettes (tertiary turned by 60 degrees) and, with
// tonal-spot chroma 36, 16 and 24, the primary is the most colourful; errors stay red.
TEST_P(SchemeFromSeed, PalettesFollowTheSeedHue) {
    const ColorScheme s = scheme();
    const double seedHue = Hct::fromColor(seed()).hue();
    const auto hueDistance = [](double a, double b) {
        return std::abs(std::remainder(a - b, 360.0));
    };
    const Hct primary = Hct::fromColor(s.primary);
    const Hct secondary = Hct::fromColor(s.secondary);
    const Hct tertiary = Hct::fromColor(s.tertiary);
    EXPECT_LT(hueDistance(primary.hue(), seedHue), 2.0);
    EXPECT_LT(hueDistance(secondary.hue(), seedHue), 4.0);
    EXPECT_LT(hueDistance(tertiary.hue(), seedHue + 60.0), 3.0);
    // Tone 80 of a red or pink cannot hold chroma 36 in sRGB (about 30 at most): there the
    // primary has less.
    if (GetParam().dark) {
        EXPECT_LE(primary.chroma(), 37.5);
        EXPECT_GE(primary.chroma(), 28.0);
    } else {
        EXPECT_NEAR(primary.chroma(), 36.0, 1.5);
    }
    EXPECT_NEAR(secondary.chroma(), 16.0, 1.5);
    EXPECT_NEAR(tertiary.chroma(), 24.0, 1.5);
    EXPECT_LT(Hct::fromColor(s.surfaceVariant).chroma(), 10.0);
    EXPECT_LT(hueDistance(Hct::fromColor(s.error).hue(), 25.0), 3.0);
}

// Text on its background reads: at least 4.5:1 for every on-colour pair (WCAG AA), 3:1 for the
// outline against the surface.
TEST_P(SchemeFromSeed, ForegroundsContrastWithTheirBackgrounds) {
    const ColorScheme s = scheme();
    const std::pair<QColor, QColor> pairs[] = {
        {s.onPrimary, s.primary},       {s.onPrimaryContainer, s.primaryContainer},
        {s.onSecondary, s.secondary},   {s.onSecondaryContainer, s.secondaryContainer},
        {s.onTertiary, s.tertiary},     {s.onTertiaryContainer, s.tertiaryContainer},
        {s.onError, s.error},           {s.onErrorContainer, s.errorContainer},
        {s.onSurface, s.surface},       {s.onSurfaceVariant, s.surfaceVariant},
        {s.onBackground, s.background}, {s.inverseOnSurface, s.inverseSurface},
    };
    for (const auto& [foreground, background] : pairs) {
        SCOPED_TRACE(foreground.name().toStdString() + " on " + background.name().toStdString());
        EXPECT_GE(contrast(foreground, background), 4.5);
    }
    EXPECT_GE(contrast(s.outline, s.surface), 3.0);
}

INSTANTIATE_TEST_SUITE_P(Accents, SchemeFromSeed, ::testing::ValuesIn(schemeCases()),
                         schemeCaseName);

// Encoded pictures for the scheme from an image.
QByteArray encoded(const QImage& image, const char* format) {
    return testing_support::encodedImage(image, format);
}

QImage filled(QColor colour, QSize size = QSize(200, 120)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(SchemeFromImage, SeedsFromTheStrongestColourfulHue) {
    // Mostly grey with a green band: the green wins over the larger grey.
    QImage banded = filled(QColor(128, 128, 128));
    QPainter(&banded).fillRect(QRect(0, 0, 200, 30), QColor(20, 180, 40));
    // Two colours: the one that covers more wins.
    QImage mixed = filled(QColor(30, 60, 220));
    QPainter(&mixed).fillRect(QRect(0, 0, 60, 120), QColor(230, 40, 30));
    const std::vector<std::pair<QImage, QColor>> cases{
        {filled(QColor(220, 20, 30)), QColor(220, 20, 30)},
        {banded, QColor(20, 180, 40)},
        {mixed, QColor(30, 60, 220)},
        {filled(QColor(90, 90, 90)), QColor(90, 90, 90)},
    };
    for (const auto& [image, seed] : cases) {
        for (const char* format : {"PNG", "JPEG"}) {
            SCOPED_TRACE(seed.name().toStdString() + " " + format);
            const std::optional<ColorScheme> scheme =
                ColorScheme::fromImage(encoded(image, format), true);
            ASSERT_TRUE(scheme.has_value());
            EXPECT_TRUE(scheme->dark);
            const ColorScheme expected = ColorScheme::fromSeed(seed, true);
            const double hue = Hct::fromColor(scheme->primary).hue();
            const double wanted = Hct::fromColor(expected.primary).hue();
            const double apart = std::abs(std::remainder(hue - wanted, 360.0));
            EXPECT_LT(apart, 12.0) << hue << " against " << wanted;
        }
    }
}

TEST(SchemeFromImage, FailsOnlyOnBytesThatDoNotDecode) {
    EXPECT_FALSE(ColorScheme::fromImage(QByteArray("not a picture"), true));
    EXPECT_FALSE(ColorScheme::fromImage(QByteArray(), false));
    const QByteArray png = encoded(filled(QColor(10, 10, 200), QSize(1, 1)), "PNG");
    EXPECT_FALSE(ColorScheme::fromImage(png.left(png.size() / 2), true));
    const std::optional<ColorScheme> light = ColorScheme::fromImage(png, false);
    ASSERT_TRUE(light);
    EXPECT_FALSE(light->dark);
}

} // namespace
