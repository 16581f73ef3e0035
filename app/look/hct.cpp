/*
 * Converts between sRGB and hue, chroma and tone. The forward path linearises the channels, goes
 * to XYZ, and takes hue and chroma from CAM16 but tone from Y alone. The way back is a search: an
 * inner bisection finds the J whose luminance matches the tone, and an outer one lowers the chroma
 * until the colour fits sRGB. Both directions share one set of viewing conditions, computed at
 * first use and constant afterwards.
 */
#include "app/look/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 multiply(const Mat3& m, const Vec3& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The adjugate divided by the determinant. The matrix must be invertible, as the determinant is
// used as a divisor without a check.
Mat3 inverse(const Mat3& m) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 r{};
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

// Linear sRGB (0..1) to CIE XYZ with Y in 0..100, from the sRGB primaries and the D65 white.
constexpr Mat3 kSrgbToXyz = {{{41.23907993, 35.75843394, 18.04807884},
                              {21.26390059, 71.51686788, 7.21923154},
                              {1.93308187, 11.91947798, 95.05321522}}};

// CAM16's cone space (the CAT16 matrix).
constexpr Mat3 kXyzToCam16Rgb = {{{0.401288, 0.650173, -0.051461},
                                  {-0.250268, 1.204414, 0.045854},
                                  {-0.002079, 0.048952, 0.953127}}};

double signum(double x) {
    return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0);
}

// fmod keeps the sign of the angle, so a negative remainder needs one more turn: -30 becomes 330,
// and 390 becomes 30.
double sanitizeDegrees(double degrees) {
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// The standard viewing conditions: D65 white, adapting luminance of a mid-grey (L* 50) under
// 200 lux / pi, background L* 50, average surround, illuminant not discounted.
struct ViewingConditions {
    Mat3 xyzToSrgb;
    Mat3 cam16RgbToXyz;
    // Gain of each cone channel that adapts it to the white.
    Vec3 rgbD;
    double n;
    // The white's achromatic response, against which J is measured.
    double aw;
    double nbb;
    double ncb;
    double c;
    double nc;
    // Scales cone responses for the adapting luminance before they are compressed.
    double fl;
    double z;
    // (1.64 - 0.29^n)^0.73, the chroma's background factor.
    double chromaFactor;

    ViewingConditions() {
        xyzToSrgb = inverse(kSrgbToXyz);
        cam16RgbToXyz = inverse(kXyzToCam16Rgb);
        const Vec3 white = multiply(kSrgbToXyz, {1.0, 1.0, 1.0});
        // L* 50 is a Y of about 18.42, so this comes to about 11.73.
        const double adaptingLuminance = (200.0 / std::numbers::pi) * Hct::yFromLstar(50.0) / 100.0;
        const double backgroundY = Hct::yFromLstar(50.0);
        const double f = 1.0;
        c = 0.69;
        nc = f;
        const Vec3 rgbW = multiply(kXyzToCam16Rgb, white);
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        for (int i = 0; i < 3; ++i) {
            // Blends between no adaptation (d = 0, gain 1) and full adaptation (d = 1, where the
            // white's three responses become equal). Here d is about 0.85.
            rgbD[i] = d * (white[1] / rgbW[i]) + 1.0 - d;
        }
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4f = 1.0 - k4;
        fl = k4 * adaptingLuminance + 0.1 * k4f * k4f * std::cbrt(5.0 * adaptingLuminance);
        n = backgroundY / white[1];
        z = 1.48 + std::sqrt(n);
        nbb = 0.725 / std::pow(n, 0.2);
        ncb = nbb;
        Vec3 adapted{};
        for (int i = 0; i < 3; ++i) {
            const double factor = std::pow(fl * rgbD[i] * rgbW[i] / 100.0, 0.42);
            adapted[i] = 400.0 * factor / (factor + 27.13);
        }
        // The same weights as p2 times nbb in cam16FromXyz, so white comes out at J = 100. Change
        // both together.
        aw = (2.0 * adapted[0] + adapted[1] + 0.05 * adapted[2]) * nbb;
        chromaFactor = std::pow(1.64 - std::pow(0.29, n), 0.73);
    }
};

const ViewingConditions& conditions() {
    // Built on the first call, which C++ makes safe between threads, and ready even if a static
    // initialiser elsewhere asks for a colour.
    static const ViewingConditions value;
    return value;
}

// Takes an 8-bit channel. Values up to 10 (10 / 255 = 0.0392) fall on the linear segment, and 11
// (0.0431) is the first on the power curve.
double linearized(int component) {
    const double v = component / 255.0;
    return v <= 0.040449936 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// A channel slightly below zero takes the linear branch, so pow never gets a negative base; the
// clamp keeps the result a valid channel.
int delinearized(double linear) {
    const double v =
        linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255);
}

QColor fromLinear(const Vec3& rgb) {
    return QColor(delinearized(rgb[0]), delinearized(rgb[1]), delinearized(rgb[2]));
}

// Hue is in degrees from 0 up to 360. J is CAM16's own lightness, not the tone that Hct reports.
struct Cam16 {
    double hue;
    double chroma;
    double j;
};

Cam16 cam16FromXyz(const Vec3& xyz) {
    const ViewingConditions& vc = conditions();
    const Vec3 rgb = multiply(kXyzToCam16Rgb, xyz);
    Vec3 adapted{};
    for (int i = 0; i < 3; ++i) {
        const double d = vc.rgbD[i] * rgb[i];
        // A cone response can be negative, and pow of a negative base with this exponent is NaN,
        // so the magnitude is compressed and the sign put back below.
        const double factor = std::pow(vc.fl * std::abs(d) / 100.0, 0.42);
        adapted[i] = signum(d) * 400.0 * factor / (factor + 27.13);
    }
    const double a = (11.0 * adapted[0] - 12.0 * adapted[1] + adapted[2]) / 11.0;
    const double b = (adapted[0] + adapted[1] - 2.0 * adapted[2]) / 9.0;
    const double u = (20.0 * adapted[0] + 20.0 * adapted[1] + 21.0 * adapted[2]) / 20.0;
    const double p2 = (40.0 * adapted[0] + 20.0 * adapted[1] + adapted[2]) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / std::numbers::pi);
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(std::max(ac, 0.0) / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // For black, a, b and u are all 0; the 0.305 makes this 0 instead of 0 / 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * vc.chromaFactor;
    return {hue, alpha * std::sqrt(j / 100.0), j};
}

// XYZ of the CAM16 colour (J, C, h); false when the model has no colour there.
bool xyzFromJch(double j, double chroma, double hue, Vec3& xyz) {
    const ViewingConditions& vc = conditions();
    // Undoes chroma = alpha * sqrt(J / 100); at J = 0 that would divide by zero, so alpha is set
    // to 0.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / vc.chromaFactor, 1.0 / 0.9);
    const double hRad = hue * std::numbers::pi / 180.0;
    // Matches cam16FromXyz although the hue is not shifted by 360 here: a full turn leaves the
    // cosine unchanged.
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hRad);
    const double hCos = std::cos(hRad);
    const double denominator = 23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin;
    // Zero would make gamma infinite, and a negative value would flip a and b to the opposite hue.
    if (denominator <= 0.0) {
        return false;
    }
    const double gamma = 23.0 * (p2 + 0.305) * t / denominator;
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const Vec3 adapted = {(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                          (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                          (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 rgb{};
    for (int i = 0; i < 3; ++i) {
        // Inverts x = 400 f / (f + 27.13) to f = 27.13 x / (400 - x). The forward curve stays
        // below 400, so a larger x gives a negative quotient, which max turns into 0 before pow
        // sees it.
        const double base =
            std::max(0.0, 27.13 * std::abs(adapted[i]) / (400.0 - std::abs(adapted[i])));
        rgb[i] = signum(adapted[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / vc.rgbD[i];
    }
    xyz = multiply(vc.cam16RgbToXyz, rgb);
    return std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
}

// The tolerance keeps rounding errors from rejecting colours on the edge of the gamut. It is far
// below one 8-bit step, so it cannot be seen.
bool inGamut(const Vec3& linear) {
    constexpr double epsilon = 1e-7;
    return std::all_of(linear.begin(), linear.end(),
                       [](double v) { return v >= -epsilon && v <= 1.0 + epsilon; });
}

// The linear sRGB colour of the hue and chroma whose luminance is targetY, when there is one in
// the sRGB gamut. J is found by bisection: at a fixed hue and chroma, luminance grows with J.
bool solveAtChroma(double hue, double chroma, double targetY, Vec3& linear) {
    double low = 0.0;
    double high = 100.0;
    Vec3 xyz{};
    // After 28 halvings the interval is 100 / 2^28 wide, under a millionth of a J unit.
    for (int i = 0; i < 28; ++i) {
        const double mid = (low + high) / 2.0;
        // A J without a colour counts as too dark, so the search moves up. high is either still
        // 100 or a J that reached the target.
        if (xyzFromJch(mid, chroma, hue, xyz) && xyz[1] >= targetY) {
            high = mid;
        } else {
            low = mid;
        }
    }
    // xyz still holds the last midpoint tried, which may have been on the low side or failed, so
    // it is computed afresh at high.
    if (!xyzFromJch(high, chroma, hue, xyz)) {
        return false;
    }
    // J ran into its upper end without reaching the luminance: no such colour.
    if (std::abs(Hct::lstarFromY(xyz[1]) - Hct::lstarFromY(targetY)) > 0.01) {
        return false;
    }
    linear = multiply(conditions().xyzToSrgb, xyz);
    return inGamut(linear);
}

} // namespace

// The two branches meet at L* 8, where t is 216 / 24389.
double Hct::lstarFromY(double y) {
    const double t = y / 100.0;
    constexpr double epsilon = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return t > epsilon ? 116.0 * std::cbrt(t) - 16.0 : kappa * t;
}

// The inverse of lstarFromY, switching at the same point: L* 50 gives a cube of about 0.1842,
// hence Y = 18.42.
double Hct::yFromLstar(double lstar) {
    constexpr double kappa = 24389.0 / 27.0;
    const double ft = (lstar + 16.0) / 116.0;
    const double ft3 = ft * ft * ft;
    return 100.0 * (ft3 > 216.0 / 24389.0 ? ft3 : lstar / kappa);
}

// Channels are read at 8-bit precision, and alpha plays no part.
Hct Hct::fromColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    const Vec3 linear = {linearized(rgb.red()), linearized(rgb.green()), linearized(rgb.blue())};
    const Vec3 xyz = multiply(kSrgbToXyz, linear);
    const Cam16 cam = cam16FromXyz(xyz);
    // Tone comes from Y and not from J, so toColor can turn it straight back into a target
    // luminance.
    return Hct(cam.hue, cam.chroma, lstarFromY(xyz[1]));
}

QColor Hct::toColor(double hue, double chroma, double tone) {
    if (tone <= 0.0) {
        return QColor(0, 0, 0);
    }
    if (tone >= 100.0) {
        return QColor(255, 255, 255);
    }
    const double targetY = yFromLstar(tone);
    const double grey = targetY / 100.0;
    // Equal linear channels have a Y of 100 times their value, so a colour this close to grey
    // needs no search.
    if (chroma <= 1e-4) {
        return fromLinear({grey, grey, grey});
    }
    hue = sanitizeDegrees(hue);
    Vec3 linear{};
    if (solveAtChroma(hue, chroma, targetY, linear)) {
        return fromLinear(linear);
    }
    // The largest chroma that still fits: the grey axis always does.
    double low = 0.0;
    double high = chroma;
    // Returned as it is if none of the chromas tried below fits, so the tone still holds.
    Vec3 best = {grey, grey, grey};
    // low is 0 or a chroma that fitted, high one that did not. Fourteen halvings narrow a
    // requested chroma of 120 to within about 0.007.
    for (int i = 0; i < 14; ++i) {
        const double mid = (low + high) / 2.0;
        if (solveAtChroma(hue, mid, targetY, linear)) {
            low = mid;
            // Kept apart from linear, which solveAtChroma overwrites even when the colour turns
            // out to be outside the gamut.
            best = linear;
        } else {
            high = mid;
        }
    }
    return fromLinear(best);
}
