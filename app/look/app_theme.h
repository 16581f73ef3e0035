#pragma once

#include "app/look/app_theme_mode.h"
#include "app/look/color_scheme.h"
#include "app/look/glass_style.h"

#include <qcoro/qcorotask.h>

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;
class QVariantAnimation;
class SystemColorScheme;

namespace engine {
class BinaryMessenger;
}

// The user's theme choice (mode and accent), the device's accent colour, and the light and dark
// colour schemes built from them for the glass look. Process-wide: the static members are the
// state, the one instance carries the change signals and is the QML singleton `AppTheme`, whose
// colour properties are the roles of the scheme in use (dark or light, by mode and, in system
// mode, by the desktop's preference).
//
// A change sets the choice at once and emits `changes` once; the colours QML reads (every role,
// the three schemes, the glass styles) then move from the old theme to the new one over
// `animationMs` (200 ms), emitting `colorsChanged` at each step, so every binding to them
// follows the change without an animation of its own and nothing is rebuilt. The static
// scheme getters give the end of that move. Until something first reads the colours (the load
// at start-up, before the window shows) they simply take the choice. Lives on the UI thread.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AppThemeModes::AppThemeMode mode READ mode NOTIFY changes)
    Q_PROPERTY(int accent READ accent NOTIFY changes)
    Q_PROPERTY(QColor seedColor READ seedColor NOTIFY changes)
    // The scheme in use is dark (dark or black mode, or system mode on a dark desktop).
    Q_PROPERTY(bool dark READ isDark NOTIFY changes)
    // The dark scheme is the black variant (black mode).
    Q_PROPERTY(bool black READ isBlack NOTIFY changes)
    Q_PROPERTY(ColorScheme scheme READ shownScheme NOTIFY colorsChanged)
    Q_PROPERTY(ColorScheme lightScheme READ shownLight NOTIFY colorsChanged)
    Q_PROPERTY(ColorScheme darkScheme READ shownDark NOTIFY colorsChanged)
    // 1 in the dark scheme, 0 in the light one, in between while the theme moves from one to the
    // other: for colours that differ by brightness alone.
    Q_PROPERTY(qreal darkness READ shownDarkness NOTIFY colorsChanged)
    Q_PROPERTY(int animationMs READ animationMs CONSTANT)
    // Component styles of the glass look.
    Q_PROPERTY(int cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(int dialogRadius READ dialogRadius CONSTANT)
    Q_PROPERTY(int menuRadius READ menuRadius CONSTANT)
    Q_PROPERTY(int snackBarRadius READ snackBarRadius CONSTANT)
    Q_PROPERTY(int textFieldRadius READ textFieldRadius CONSTANT)
    Q_PROPERTY(int tabSplashRadius READ tabSplashRadius CONSTANT)
    Q_PROPERTY(QColor tabIndicatorFill READ shownTabIndicatorFill NOTIFY colorsChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY colorsChanged)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor background READ background NOTIFY colorsChanged)
    Q_PROPERTY(QColor onBackground READ onBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY colorsChanged)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY colorsChanged)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY colorsChanged)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor inverseOnSurface READ inverseOnSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY colorsChanged)

public:
    // The accent palette, index 0 to 7: deep purple, indigo, blue, teal, green, orange, red, pink.
    static const std::array<QColor, 8>& accentPalette();
    // The first accent, which also stands in for an unknown device colour.
    static QColor deepPurple() { return accentPalette()[0]; }

    // The toolkit's notion of the mode: follow the platform, light or dark.
    enum class ToolkitThemeMode { System, Light, Dark };

    static AppTheme& instance();
    static AppTheme* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // Whether load() keeps a stored accent: -1 (the device's colour) or a palette index. Any
    // thread.
    static bool isAccent(qint64 index);

    // Reads the stored mode and accent (unknown or missing: dark, accent 0) and asks the device
    // for its accent colour. Runs at start-up and after a backup restore. Also starts following
    // the desktop's colour scheme when no other source was installed.
    static QCoro::Task<void> load();

    static AppThemeMode mode();
    static int accent();
    static std::optional<QColor> systemColor();

    // Each sets the value, notifies at once, then stores it; a failed store is logged and only
    // loses the choice at the next start.
    static void setMode(AppThemeMode mode);
    // Any index is kept and stored; the settings screen offers -1..7.
    static void setAccent(int index);
    static void setSystemColor(std::optional<QColor> color);

    // Accent -1: the device's colour, deep purple while it has none; 0..7: the palette entry.
    // Any other index shows deep purple, as the next start would load it.
    static QColor seedColor();
    static ToolkitThemeMode themeMode();
    static bool isDark();
    static bool isBlack();

    // The schemes of the glass look: surfaces replaced by the backdrop colour and translucent
    // white. light() never black; dark() black in black mode.
    static ColorScheme light();
    static ColorScheme dark();
    // The scheme in use.
    static ColorScheme scheme();
    // The glass styles of the scheme in use and of the dark scheme (the video player's).
    static GlassStyle glass();
    static GlassStyle darkGlass();

    // The colours on screen: those of the getters above, or on their way there from the last
    // theme while the change animates.
    static const ColorScheme& shownScheme();
    static const ColorScheme& shownLight();
    static const ColorScheme& shownDark();
    static const GlassStyle& shownGlass();
    static const GlassStyle& shownDarkGlass();
    static double shownDarkness();
    static QColor shownTabIndicatorFill();
    // The animation of the colours (tests step it).
    static QVariantAnimation& colorAnimation();

    // Installs the desktop's colour-scheme source (not owned; nullptr: the portal, from load()).
    static void setSystemColorScheme(SystemColorScheme* source);

    // Asks the device for its accent colour: a colour, or none when it has none. A failure leaves
    // the device colour as it is. Without a query (this build's desktop) nothing is asked.
    using DeviceAccentQuery = std::function<QCoro::Task<std::optional<QColor>>()>;
    static void setDeviceAccentQuery(DeviceAccentQuery query);
    // Asks the device channel "vexalune/device" for "accentColor": an integer answer is a 32-bit
    // ARGB colour; null, another type or a failure (no handler on this build) gives nothing new.
    // The messenger must outlive the theme's use of it.
    static void useDeviceChannel(engine::BinaryMessenger& messenger);

    static constexpr int animationMs() { return 200; }
    static constexpr int cardRadius() { return 18; }
    static constexpr int dialogRadius() { return 28; }
    static constexpr int menuRadius() { return 16; }
    static constexpr int snackBarRadius() { return 14; }
    static constexpr int textFieldRadius() { return 14; }
    static constexpr int tabSplashRadius() { return 24; }
    // The selected tab's pill: the primary at alpha 0.24 (dark) or 0.16 (light).
    static QColor tabIndicatorFill();

    QColor primary() const { return shownScheme().primary; }
    QColor onPrimary() const { return shownScheme().onPrimary; }
    QColor primaryContainer() const { return shownScheme().primaryContainer; }
    QColor onPrimaryContainer() const { return shownScheme().onPrimaryContainer; }
    QColor secondary() const { return shownScheme().secondary; }
    QColor onSecondary() const { return shownScheme().onSecondary; }
    QColor secondaryContainer() const { return shownScheme().secondaryContainer; }
    QColor onSecondaryContainer() const { return shownScheme().onSecondaryContainer; }
    QColor tertiary() const { return shownScheme().tertiary; }
    QColor onTertiary() const { return shownScheme().onTertiary; }
    QColor tertiaryContainer() const { return shownScheme().tertiaryContainer; }
    QColor onTertiaryContainer() const { return shownScheme().onTertiaryContainer; }
    QColor error() const { return shownScheme().error; }
    QColor onError() const { return shownScheme().onError; }
    QColor errorContainer() const { return shownScheme().errorContainer; }
    QColor onErrorContainer() const { return shownScheme().onErrorContainer; }
    QColor background() const { return shownScheme().background; }
    QColor onBackground() const { return shownScheme().onBackground; }
    QColor surface() const { return shownScheme().surface; }
    QColor onSurface() const { return shownScheme().onSurface; }
    QColor surfaceVariant() const { return shownScheme().surfaceVariant; }
    QColor onSurfaceVariant() const { return shownScheme().onSurfaceVariant; }
    QColor outline() const { return shownScheme().outline; }
    QColor outlineVariant() const { return shownScheme().outlineVariant; }
    QColor shadow() const { return shownScheme().shadow; }
    QColor scrim() const { return shownScheme().scrim; }
    QColor inverseSurface() const { return shownScheme().inverseSurface; }
    QColor inverseOnSurface() const { return shownScheme().inverseOnSurface; }
    QColor inversePrimary() const { return shownScheme().inversePrimary; }
    QColor surfaceTint() const { return shownScheme().surfaceTint; }
    QColor surfaceDim() const { return shownScheme().surfaceDim; }
    QColor surfaceBright() const { return shownScheme().surfaceBright; }
    QColor surfaceContainerLowest() const { return shownScheme().surfaceContainerLowest; }
    QColor surfaceContainerLow() const { return shownScheme().surfaceContainerLow; }
    QColor surfaceContainer() const { return shownScheme().surfaceContainer; }
    QColor surfaceContainerHigh() const { return shownScheme().surfaceContainerHigh; }
    QColor surfaceContainerHighest() const { return shownScheme().surfaceContainerHighest; }

Q_SIGNALS:
    void modeChanged();
    void accentChanged();
    void systemColorChanged();
    // Any of mode, accent and device colour changed, or (in system mode) the desktop's
    // preference did: the colours in use may differ.
    void changes();
    // The colours on screen moved a step.
    void colorsChanged();

public:
    ~AppTheme() override;

private:
    AppTheme();

    struct State;
    struct Colors;
    static State& state();
    static void refresh();
    static Colors targetColors();
    static const Colors& shown();
    // Heads for the colours of the current choice: animated, or at once while loading.
    static void followColors();
};
