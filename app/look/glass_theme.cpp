/*
 * Passes AppTheme's shown colours on to QML and keeps no style of its own: a style read asks
 * AppTheme again, and its colorsChanged is relayed as styleChanged so that bindings do so. Only
 * the primary colour and brightness are cached, and schemeChanged fires just when one of them
 * differs.
 */
#include "app/look/glass_theme.h"

#include "app/look/app_theme.h"

#include <QJSEngine>

GlassTheme::GlassTheme() : m_primary(AppTheme::scheme().primary), m_dark(AppTheme::isDark()) {
    QObject::connect(&AppTheme::instance(), &AppTheme::colorsChanged, this,
                     &GlassTheme::styleChanged);
    QObject::connect(&AppTheme::instance(), &AppTheme::changes, this, [this] {
        const QColor primary = AppTheme::scheme().primary;
        const bool dark = AppTheme::isDark();
        if (primary != m_primary || dark != m_dark) {
            m_primary = primary;
            m_dark = dark;
            Q_EMIT schemeChanged();
        }
    });
}

GlassTheme& GlassTheme::instance() {
    // Never destroyed: it must outlive every view, and Qt's animation and event machinery is gone
    // by the time static objects are destroyed.
    static auto* theme = new GlassTheme;
    return *theme;
}

GlassTheme* GlassTheme::create(QQmlEngine*, QJSEngine*) {
    // Otherwise the QML engine would own the object returned here and delete it while C++ still
    // refers to it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

GlassStyle GlassTheme::style() const {
    return AppTheme::shownGlass();
}

GlassStyle GlassTheme::darkStyle() const {
    return AppTheme::shownDarkGlass();
}

GlassStyle GlassTheme::targetStyle() const {
    return AppTheme::glass();
}

QColor GlassTheme::darkPanelFill(bool blurred) {
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, blurred ? 0.32f : 0.72f);
}
