/*
 * Holds the glass style on show and moves it to the one a new scheme asks for. setScheme works out
 * the target, then either applies it at once or starts an animation whose ticks blend m_start into
 * m_target. Both ways end in apply, which stores the style and announces it only when it differs.
 */
#include "app/widgets/glass_theme.h"

#include <QJSEngine>

namespace {
// Deep purple, the first accent, until the theme gives its scheme.
const QColor kDefaultPrimary(0x67, 0x3A, 0xB7);
} // namespace

GlassTheme::GlassTheme()
    : m_primary(kDefaultPrimary), m_style(GlassStyle::from(kDefaultPrimary, true)),
      m_start(m_style), m_target(m_style) {
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(kAnimationMs);
    QObject::connect(&m_animation, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& t) { apply(m_start.lerp(m_target, t.toDouble())); });
}

GlassTheme& GlassTheme::instance() {
    static GlassTheme theme;
    return theme;
}

GlassTheme* GlassTheme::create(QQmlEngine*, QJSEngine*) {
    // The instance is a function static, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void GlassTheme::setScheme(const QColor& primary, bool dark, bool black, bool animate) {
    const bool schemeChangedNow = primary != m_primary || dark != m_dark;
    m_primary = primary;
    m_dark = dark;
    m_black = black;
    if (schemeChangedNow) {
        Q_EMIT schemeChanged();
    }
    const GlassStyle target = GlassStyle::from(primary, dark, black);
    // With animation, an unchanged target leaves a running fade alone. Without it, the call may
    // return early only if the style has already arrived; in the middle of a fade it must still
    // jump to the end.
    if (target == m_target && (animate || target == m_style)) {
        return;
    }
    // A fade left running would overwrite a style applied at once with its next tick.
    m_animation.stop();
    m_target = target;
    if (!animate) {
        apply(target);
        return;
    }
    // Starting from the style on show lets a fade interrupted half way turn to the new target
    // without a jump.
    m_start = m_style;
    m_animation.start();
}

void GlassTheme::apply(const GlassStyle& style) {
    if (style == m_style) {
        return;
    }
    m_style = style;
    Q_EMIT styleChanged();
}

QColor GlassTheme::onSurface() const {
    return m_dark ? QColor(0xE6, 0xE1, 0xE6) : QColor(0x1C, 0x1B, 0x1F);
}

QColor GlassTheme::onSurfaceVariant() const {
    return m_dark ? QColor(0xCA, 0xC4, 0xD0) : QColor(0x49, 0x45, 0x4F);
}

QColor GlassTheme::secondaryContainer() const {
    QColor tint = m_primary;
    tint.setAlphaF(m_dark ? 0.35F : 0.22F);
    // Blended over the target's background, so the colour does not follow the steps of a fade.
    return GlassStyle::alphaBlend(tint, m_target.background());
}

QColor GlassTheme::surfaceContainerHighest() const {
    return QColor::fromRgbF(1.0F, 1.0F, 1.0F, m_dark ? 0.13F : 0.70F);
}
