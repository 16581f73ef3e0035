#pragma once

#include "app/look/app_theme_mode.h"
#include "app/look/color_scheme.h"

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
// A change sets every property at once and emits `changes` once, so a consumer animates it with
// `Behavior on color { ColorAnimation { duration: AppTheme.animationMs } }` and nothing is
// rebuilt. Lives on the UI thread.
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
    Q_PROPERTY(ColorScheme scheme READ scheme NOTIFY changes)
    Q_PROPERTY(ColorScheme lightScheme READ light NOTIFY changes)
    Q_PROPERTY(ColorScheme darkScheme READ dark NOTIFY changes)
    Q_PROPERTY(int animationMs READ animationMs CONSTANT)
    // Component styles of the glass look.
    Q_PROPERTY(int cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(int dialogRadius READ dialogRadius CONSTANT)
    Q_PROPERTY(int menuRadius READ menuRadius CONSTANT)
    Q_PROPERTY(int snackBarRadius READ snackBarRadius CONSTANT)
    Q_PROPERTY(int textFieldRadius READ textFieldRadius CONSTANT)
    Q_PROPERTY(int tabSplashRadius READ tabSplashRadius CONSTANT)
    Q_PROPERTY(QColor tabIndicatorFill READ tabIndicatorFill NOTIFY changes)
    Q_PROPERTY(QColor primary READ primary NOTIFY changes)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changes)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changes)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY changes)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changes)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY changes)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY changes)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY changes)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changes)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY changes)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY changes)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY changes)
    Q_PROPERTY(QColor error READ error NOTIFY changes)
    Q_PROPERTY(QColor onError READ onError NOTIFY changes)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY changes)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY changes)
    Q_PROPERTY(QColor background READ background NOTIFY changes)
    Q_PROPERTY(QColor onBackground READ onBackground NOTIFY changes)
    Q_PROPERTY(QColor surface READ surface NOTIFY changes)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changes)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY changes)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changes)
    Q_PROPERTY(QColor outline READ outline NOTIFY changes)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY changes)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY changes)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY changes)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY changes)
    Q_PROPERTY(QColor inverseOnSurface READ inverseOnSurface NOTIFY changes)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY changes)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint NOTIFY changes)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim NOTIFY changes)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright NOTIFY changes)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY changes)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY changes)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY changes)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY changes)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY changes)

public:
    // The accent palette, index 0 to 7: deep purple, indigo, blue, teal, green, orange, red, pink.
    static const std::array<QColor, 8>& accentPalette();
    // The first accent, which also stands in for an unknown device colour.
    static QColor deepPurple() { return accentPalette()[0]; }

    // The toolkit's notion of the mode: follow the platform, light or dark.
    enum class ToolkitThemeMode { System, Light, Dark };

    static AppTheme& instance();
    static AppTheme* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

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

    QColor primary() const { return scheme().primary; }
    QColor onPrimary() const { return scheme().onPrimary; }
    QColor primaryContainer() const { return scheme().primaryContainer; }
    QColor onPrimaryContainer() const { return scheme().onPrimaryContainer; }
    QColor secondary() const { return scheme().secondary; }
    QColor onSecondary() const { return scheme().onSecondary; }
    QColor secondaryContainer() const { return scheme().secondaryContainer; }
    QColor onSecondaryContainer() const { return scheme().onSecondaryContainer; }
    QColor tertiary() const { return scheme().tertiary; }
    QColor onTertiary() const { return scheme().onTertiary; }
    QColor tertiaryContainer() const { return scheme().tertiaryContainer; }
    QColor onTertiaryContainer() const { return scheme().onTertiaryContainer; }
    QColor error() const { return scheme().error; }
    QColor onError() const { return scheme().onError; }
    QColor errorContainer() const { return scheme().errorContainer; }
    QColor onErrorContainer() const { return scheme().onErrorContainer; }
    QColor background() const { return scheme().background; }
    QColor onBackground() const { return scheme().onBackground; }
    QColor surface() const { return scheme().surface; }
    QColor onSurface() const { return scheme().onSurface; }
    QColor surfaceVariant() const { return scheme().surfaceVariant; }
    QColor onSurfaceVariant() const { return scheme().onSurfaceVariant; }
    QColor outline() const { return scheme().outline; }
    QColor outlineVariant() const { return scheme().outlineVariant; }
    QColor shadow() const { return scheme().shadow; }
    QColor scrim() const { return scheme().scrim; }
    QColor inverseSurface() const { return scheme().inverseSurface; }
    QColor inverseOnSurface() const { return scheme().inverseOnSurface; }
    QColor inversePrimary() const { return scheme().inversePrimary; }
    QColor surfaceTint() const { return scheme().surfaceTint; }
    QColor surfaceDim() const { return scheme().surfaceDim; }
    QColor surfaceBright() const { return scheme().surfaceBright; }
    QColor surfaceContainerLowest() const { return scheme().surfaceContainerLowest; }
    QColor surfaceContainerLow() const { return scheme().surfaceContainerLow; }
    QColor surfaceContainer() const { return scheme().surfaceContainer; }
    QColor surfaceContainerHigh() const { return scheme().surfaceContainerHigh; }
    QColor surfaceContainerHighest() const { return scheme().surfaceContainerHighest; }

Q_SIGNALS:
    void modeChanged();
    void accentChanged();
    void systemColorChanged();
    // Any of mode, accent and device colour changed, or (in system mode) the desktop's
    // preference did: the colours in use may differ.
    void changes();

public:
    ~AppTheme() override;

private:
    AppTheme();

    struct State;
    static State& state();
    static void refresh();
};
