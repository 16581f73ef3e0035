/*
 * Turns the mode, the accent and the system's colour into colour schemes and glass styles, and
 * moves the colours on screen gradually from one choice to the next. The setters change one shared
 * State and emit changes(), which leads to followColors(); that compares the new target with the
 * last and animates towards it. Getters such as scheme() give the target at once, while the shown
 * ones give the colours as they are partway. load() applies the stored choice first, then finds a
 * brightness source and asks for the device's accent.
 */
#include "app/look/app_theme.h"

#include "app/platform/phone_channel_names.h"
#include "app/platform/portal_color_scheme.h"
#include "app/platform/preferences.h"
#include "app/stores/shell_preference_keys.h"
#include "engine/method_channel.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantAnimation>

#include <cmath>

namespace {
Q_LOGGING_CATEGORY(lcTheme, "vexalune.theme")

// The Material colour palette's primary shades.
constexpr int minAccent = -1;
// The last index of accentPalette(), so the two must change together. minAccent lies just below
// the palette and picks the system colour in seedColor().
constexpr int maxAccent = 7;

// `over` with `top` laid on it at the given opacity, as the toolkit blends colours.
QColor blended(const QColor& top, double alpha, const QColor& over) {
    // Each channel is mixed and rounded by itself: 103 at 0.10 over 255 gives 10.3 + 229.5, so
    // 240. The result is opaque, whatever alpha the inputs have.
    const auto mix = [alpha](int a, int b) {
        return static_cast<int>(std::lround(a * alpha + b * (1.0 - alpha)));
    };
    return QColor(mix(top.red(), over.red()), mix(top.green(), over.green()),
                  mix(top.blue(), over.blue()));
}

QColor whiteAt(double alpha) {
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, static_cast<float>(alpha));
}

// The glass backdrop's colour, which is also the theme's surface: pure black for the black
// variant, else a tint of the primary over near-black (dark) or white (light). The same rule as
// the background of GlassStyle::from.
QColor backdropColor(const ColorScheme& scheme, bool black) {
    if (black) {
        return QColor(0, 0, 0);
    }
    return scheme.dark ? blended(scheme.primary, 0.08, QColor(0x0C, 0x0C, 0x12))
                       : blended(scheme.primary, 0.10, QColor(255, 255, 255));
}

// Starts from the seed's scheme and replaces its surfaces. The backdrop is mixed from the scheme's
// own primary, so the scheme has to exist first, and the background copies the surface only once
// that is set.
ColorScheme build(const QColor& seed, bool dark, bool black) {
    ColorScheme scheme = ColorScheme::fromSeed(seed, dark);
    scheme.surface = backdropColor(scheme, black);
    // The page background is the backdrop too: pages are transparent over it.
    scheme.background = scheme.surface;
    // Opacities of white, lowest container first. The containers are see-through and take their
    // tone from what lies beneath; on the near-white light backdrop white needs far more opacity
    // to show than on the dark one.
    const std::array<double, 5> levels = dark ? std::array<double, 5>{0.03, 0.05, 0.07, 0.10, 0.13}
                                              : std::array<double, 5>{0.30, 0.40, 0.50, 0.60, 0.70};
    scheme.surfaceContainerLowest = whiteAt(levels[0]);
    scheme.surfaceContainerLow = whiteAt(levels[1]);
    scheme.surfaceContainer = whiteAt(levels[2]);
    scheme.surfaceContainerHigh = whiteAt(levels[3]);
    scheme.surfaceContainerHighest = whiteAt(levels[4]);
    return scheme;
}
} // namespace

// What QML shows of the theme; interpolated as a whole while a change animates.
struct AppTheme::Colors {
    // The scheme for the brightness in force; the light and dark ones below are kept whatever the
    // mode.
    ColorScheme inUse;
    ColorScheme light;
    ColorScheme dark;
    GlassStyle glass;
    GlassStyle darkGlass;
    // 1 for dark and 0 for light, with values between while a change animates.
    double darkness = 1.0;

    // The values fill the fields by position, so they must keep the order of the declarations.
    // Darkness going from 1 to 0 stands at 0.75 when t is 0.25.
    Colors lerp(const Colors& to, double t) const {
        return {inUse.lerp(to.inUse, t),         light.lerp(to.light, t),
                dark.lerp(to.dark, t),           glass.lerp(to.glass, t),
                darkGlass.lerp(to.darkGlass, t), darkness + (to.darkness - darkness) * t};
    }
    // Lets followColors() see that a change left every colour as it was.
    bool operator==(const Colors&) const = default;
};

// All that the static methods share; state() holds the one instance.
struct AppTheme::State {
    AppThemeMode mode = AppThemeMode::Dark;
    int accent = 0;
    std::optional<QColor> systemColor;

    // Becomes null by itself when the source is destroyed, and isDark() then reads the System mode
    // as light.
    QPointer<SystemColorScheme> systemScheme;
    // Owned by the application object, so that it goes before the bus connections do.
    QPointer<PortalColorScheme> portal;
    // Kept so that the previous source can be disconnected when another takes its place.
    QMetaObject::Connection systemSchemeConnection;
    DeviceAccentQuery deviceAccentQuery;

    // The schemes of the last seed and black flag they were built for.
    struct Built {
        QColor seed;
        bool black = false;
        ColorScheme light;
        ColorScheme dark;
    };
    // Empty until the first refresh().
    std::optional<Built> built;

    // The colours on screen, and the move from `from` to `to` that the animation makes.
    std::optional<Colors> shown;
    Colors from;
    Colors to;
    // Never destroyed: Qt's animation timer is gone by the time static objects are.
    QVariantAnimation* animation = nullptr;
};

// Connected in the constructor, so the link is made once and stands before instance() can be used
// to emit changes().
AppTheme::AppTheme() {
    connect(this, &AppTheme::changes, this, [] { followColors(); });
}

AppTheme::~AppTheme() = default;

AppTheme::State& AppTheme::state() {
    static State value;
    return value;
}

AppTheme& AppTheme::instance() {
    static AppTheme theme;
    return theme;
}

// Hands the QML engine the same object C++ uses. It is a static, so ownership must stay with C++
// or the engine would try to delete it.
AppTheme* AppTheme::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine) {
    Q_UNUSED(qmlEngine);
    Q_UNUSED(jsEngine);
    AppTheme* theme = &instance();
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    return theme;
}

// The stored accent is a position in this array, so reordering the colours would change what users
// have chosen.
const std::array<QColor, 8>& AppTheme::accentPalette() {
    static const std::array<QColor, 8> palette = {
        QColor(0x67, 0x3A, 0xB7), QColor(0x3F, 0x51, 0xB5), QColor(0x21, 0x96, 0xF3),
        QColor(0x00, 0x96, 0x88), QColor(0x4C, 0xAF, 0x50), QColor(0xFF, 0x98, 0x00),
        QColor(0xF4, 0x43, 0x36), QColor(0xE9, 0x1E, 0x63),
    };
    return palette;
}

AppThemeMode AppTheme::mode() {
    return state().mode;
}

int AppTheme::accent() {
    return state().accent;
}

std::optional<QColor> AppTheme::systemColor() {
    return state().systemColor;
}

// The state is set before the signals go out, so a handler already reads the new mode. The mode is
// written even when it is unchanged, and a failed write is only logged: the choice still holds for
// this run.
void AppTheme::setMode(AppThemeMode mode) {
    State& s = state();
    if (s.mode != mode) {
        s.mode = mode;
        Q_EMIT instance().modeChanged();
        Q_EMIT instance().changes();
    }
    if (!Preferences::instance().setString(shell_keys::themeMode, AppThemeModes::name(mode))) {
        qCWarning(lcTheme) << "Could not store the theme mode";
    }
}

void AppTheme::setAccent(int index) {
    State& s = state();
    if (s.accent != index) {
        s.accent = index;
        Q_EMIT instance().accentChanged();
        Q_EMIT instance().changes();
    }
    if (!Preferences::instance().setInt(shell_keys::themeAccent, index)) {
        qCWarning(lcTheme) << "Could not store the accent";
    }
}

// Not written to the preferences; load() asks the device again. While a palette accent is chosen
// the target colours stay equal, so the changes() sent here starts no animation.
void AppTheme::setSystemColor(std::optional<QColor> color) {
    State& s = state();
    if (s.systemColor != color) {
        s.systemColor = color;
        Q_EMIT instance().systemColorChanged();
        Q_EMIT instance().changes();
    }
}

QColor AppTheme::seedColor() {
    const State& s = state();
    if (s.accent == -1) {
        return s.systemColor.value_or(deepPurple());
    }
    // setAccent() takes any index, so one outside the palette is caught here before the array is
    // read.
    if (s.accent < 0 || s.accent > maxAccent) {
        return deepPurple();
    }
    return accentPalette()[static_cast<std::size_t>(s.accent)];
}

AppTheme::ToolkitThemeMode AppTheme::themeMode() {
    switch (state().mode) {
    case AppThemeMode::System:
        return ToolkitThemeMode::System;
    case AppThemeMode::Light:
        return ToolkitThemeMode::Light;
    case AppThemeMode::Dark:
    // Black is the dark theme to the toolkit; isBlack() tells the two apart.
    case AppThemeMode::Black:
        return ToolkitThemeMode::Dark;
    }
    return ToolkitThemeMode::Dark;
}

bool AppTheme::isDark() {
    switch (themeMode()) {
    case ToolkitThemeMode::Light:
        return false;
    case ToolkitThemeMode::Dark:
        return true;
    case ToolkitThemeMode::System:
        break;
    }
    // Reached only in System mode. Without a source the theme is light.
    const SystemColorScheme* source = state().systemScheme.data();
    return source != nullptr && source->prefersDark();
}

bool AppTheme::isBlack() {
    return state().mode == AppThemeMode::Black;
}

// Rebuilds the two schemes only when the seed or the black flag differs from those they were built
// for. Brightness is no part of the key, as both are built together: a switch from Light to Dark
// reuses them, one from Dark to Black does not.
void AppTheme::refresh() {
    State& s = state();
    const QColor seed = seedColor();
    const bool black = isBlack();
    if (!s.built || s.built->seed != seed || s.built->black != black) {
        // The light scheme never takes the black backdrop, so its flag is fixed at false.
        s.built = State::Built{seed, black, build(seed, false, false), build(seed, true, black)};
    }
}

ColorScheme AppTheme::light() {
    refresh();
    return state().built->light;
}

ColorScheme AppTheme::dark() {
    refresh();
    return state().built->dark;
}

ColorScheme AppTheme::scheme() {
    return isDark() ? dark() : light();
}

QColor AppTheme::tabIndicatorFill() {
    const ColorScheme current = scheme();
    QColor fill = current.primary;
    fill.setAlphaF(current.dark ? 0.24f : 0.16f);
    return fill;
}

GlassStyle AppTheme::glass() {
    return GlassStyle::from(scheme().primary, isDark(), isDark() && isBlack());
}

// Dark glass in every mode, for parts that stay dark while the theme is light.
GlassStyle AppTheme::darkGlass() {
    return GlassStyle::from(dark().primary, true, isBlack());
}

// Must list the values in the order of the fields of Colors.
AppTheme::Colors AppTheme::targetColors() {
    return {scheme(), light(), dark(), glass(), darkGlass(), isDark() ? 1.0 : 0.0};
}

// The first reader fixes the colours at the current choice without animating. The target is set
// with them, so the next followColors() has something true to compare with.
const AppTheme::Colors& AppTheme::shown() {
    State& s = state();
    if (!s.shown) {
        s.shown = targetColors();
        s.to = *s.shown;
    }
    return *s.shown;
}

// Made at the first change that needs it and then reused. It runs only a progress from 0 to 1; the
// colours are worked out from that at each step.
QVariantAnimation& AppTheme::colorAnimation() {
    State& s = state();
    if (s.animation == nullptr) {
        s.animation = new QVariantAnimation;
        s.animation->setStartValue(0.0);
        s.animation->setEndValue(1.0);
        s.animation->setDuration(animationMs());
        connect(s.animation, &QVariantAnimation::valueChanged, &instance(), [](const QVariant& t) {
            State& state = AppTheme::state();
            state.shown = state.from.lerp(state.to, t.toDouble());
            Q_EMIT instance().colorsChanged();
        });
    }
    return *s.animation;
}

void AppTheme::followColors() {
    State& s = state();
    if (!s.shown) {
        // Nothing shows the colours yet (the load at start-up): they start at the choice.
        shown();
        Q_EMIT instance().colorsChanged();
        return;
    }
    // Compared with the last target, not with the colours on screen: in the middle of a change
    // those differ from both ends, and an unrelated changes() would restart the move.
    const Colors target = targetColors();
    QVariantAnimation& animation = colorAnimation();
    if (target == s.to) {
        return;
    }
    // start() does nothing on a running animation, so it has to be stopped for the new move to
    // begin at 0.
    animation.stop();
    s.to = target;
    // From wherever the colours are, also halfway through an earlier change.
    s.from = *s.shown;
    animation.start();
}

const ColorScheme& AppTheme::shownScheme() {
    return shown().inUse;
}

const ColorScheme& AppTheme::shownLight() {
    return shown().light;
}

const ColorScheme& AppTheme::shownDark() {
    return shown().dark;
}

const GlassStyle& AppTheme::shownGlass() {
    return shown().glass;
}

const GlassStyle& AppTheme::shownDarkGlass() {
    return shown().darkGlass;
}

double AppTheme::shownDarkness() {
    return shown().darkness;
}

QColor AppTheme::shownTabIndicatorFill() {
    // The pill's alpha follows the brightness with the colours: 0.24 dark, 0.16 light.
    QColor fill = shown().inUse.primary;
    // Halfway through a change darkness is 0.5 and the alpha 0.20.
    fill.setAlphaF(static_cast<float>(0.16 + 0.08 * shown().darkness));
    return fill;
}

// Installs the source of the system's brightness; null falls back to the portal, if load() has
// made one. The brightness before the swap is kept so that changes() goes out only when the swap
// alters it, which can happen in System mode only.
void AppTheme::setSystemColorScheme(SystemColorScheme* source) {
    State& s = state();
    const bool wasDark = isDark();
    QObject::disconnect(s.systemSchemeConnection);
    s.systemScheme = source != nullptr ? source : s.portal.data();
    if (s.systemScheme) {
        s.systemSchemeConnection =
            connect(s.systemScheme.data(), &SystemColorScheme::prefersDarkChanged, &instance(), [] {
                // The other modes do not depend on the system, so its switch changes nothing
                // there.
                if (state().mode == AppThemeMode::System) {
                    Q_EMIT instance().changes();
                }
            });
    }
    if (isDark() != wasDark) {
        Q_EMIT instance().changes();
    }
}

void AppTheme::setDeviceAccentQuery(DeviceAccentQuery query) {
    state().deviceAccentQuery = std::move(query);
}

// The query holds the messenger by reference, so the messenger must outlive it and any call still
// waiting.
void AppTheme::useDeviceChannel(engine::BinaryMessenger& messenger) {
    setDeviceAccentQuery([&messenger]() -> QCoro::Task<std::optional<QColor>> {
        const engine::MethodChannel channel(messenger, phone_channels::device);
        const engine::EncodableValue answer =
            co_await channel.invoke(phone_channels::accentColorMethod);
        // The cast keeps the low 32 bits, so a colour sent as a negative number reads the same:
        // -14575885 becomes 0xFF2196F3.
        if (const std::optional<std::int64_t> argb = answer.asInteger()) {
            co_return QColor::fromRgba(static_cast<QRgb>(static_cast<std::uint32_t>(*argb)));
        }
        co_return std::nullopt;
    });
}

// Takes the wide stored type, so the range is checked before load() narrows the value to int.
bool AppTheme::isAccent(qint64 index) {
    return index >= minAccent && index <= maxAccent;
}

QCoro::Task<void> AppTheme::load() {
    State& s = state();
    const Preferences& preferences = Preferences::instance();

    const std::optional<QString> storedMode = preferences.getString(shell_keys::themeMode);
    // No stored mode and an unknown name both give Dark.
    const AppThemeMode mode =
        storedMode ? AppThemeModes::fromName(*storedMode).value_or(AppThemeMode::Dark)
                   : AppThemeMode::Dark;
    const std::optional<qint64> storedAccent = preferences.getInt(shell_keys::themeAccent);
    const int accent =
        storedAccent && isAccent(*storedAccent) ? static_cast<int>(*storedAccent) : 0;

    // Both fields are set before any signal, so handlers never see a new mode with the old accent,
    // and one changes() covers both.
    const bool modeChanged = s.mode != mode;
    const bool accentChanged = s.accent != accent;
    s.mode = mode;
    s.accent = accent;
    if (modeChanged) {
        Q_EMIT instance().modeChanged();
    }
    if (accentChanged) {
        Q_EMIT instance().accentChanged();
    }
    if (modeChanged || accentChanged) {
        Q_EMIT instance().changes();
    }

    // A source installed before load() is kept. Otherwise the portal is made once, and the null
    // passed below selects it.
    if (!s.systemScheme) {
        if (!s.portal) {
            s.portal =
                new PortalColorScheme(QDBusConnection::sessionBus(), QCoreApplication::instance());
        }
        setSystemColorScheme(nullptr);
    }

    // The copy lives through the wait, so replacing the query meanwhile does not take away what
    // the running one captured. With no query set, the step is skipped.
    if (const DeviceAccentQuery query = s.deviceAccentQuery) {
        try {
            // No colour, like a failure, leaves the system colour as it was. A colour arrives
            // after the stored choice is already in force, so with the system accent chosen the
            // theme moves to it then.
            if (const std::optional<QColor> color = co_await query()) {
                setSystemColor(*color);
            }
        } catch (const std::exception& e) {
            qCInfo(lcTheme) << "The device gave no accent colour:" << e.what();
        } catch (...) {
            qCInfo(lcTheme) << "The device gave no accent colour";
        }
    }
}
