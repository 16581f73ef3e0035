#include "app/look/glass_theme.h"

#include "app/look/app_theme.h"

#include <QJSEngine>

GlassTheme::GlassTheme()
    : m_primary(AppTheme::scheme().primary), m_dark(AppTheme::isDark()),
      m_black(AppTheme::isBlack()), m_style(GlassStyle::from(m_primary, m_dark, m_black)),
      m_start(m_style), m_target(m_style) {
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(kAnimationMs);
    QObject::connect(&m_animation, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& t) { apply(m_start.lerp(m_target, t.toDouble())); });
    QObject::connect(&AppTheme::instance(), &AppTheme::changes, this, [this] {
        setScheme(AppTheme::scheme().primary, AppTheme::isDark(), AppTheme::isBlack());
    });
}

GlassTheme& GlassTheme::instance() {
    // Never destroyed: it must outlive every view, and Qt's animation and event machinery is gone
    // by the time static objects are destroyed.
    static auto* theme = new GlassTheme;
    return *theme;
}

GlassTheme* GlassTheme::create(QQmlEngine*, QJSEngine*) {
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
    if (target == m_target && (animate || target == m_style)) {
        return;
    }
    m_animation.stop();
    m_target = target;
    if (!animate) {
        apply(target);
        return;
    }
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
