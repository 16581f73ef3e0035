#pragma once

#include "app/look/glass_style.h"

#include <QColor>
#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The process-wide glass style that every view draws with (GlassStyle::of: the style of the theme
// in use). It follows AppTheme's scheme (its primary colour and brightness, and the black mode)
// and moves from the old style to the new one over 200 ms, so a theme change never jumps.
// Lives on the UI thread.
class GlassTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(GlassStyle style READ style NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor background READ background NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor panel READ panel NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor border READ border NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor sheet READ sheet NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor menu READ menu NOTIFY styleChanged FINAL)
    Q_PROPERTY(bool dark READ dark NOTIFY schemeChanged FINAL)
    Q_PROPERTY(QColor primary READ primary NOTIFY schemeChanged FINAL)

public:
    static constexpr int kAnimationMs = 200;

    static GlassTheme& instance();
    static GlassTheme* create(QQmlEngine*, QJSEngine*);

    // The scheme the style is made from (AppTheme's, from its every change); animated unless
    // animate is false.
    void setScheme(const QColor& primary, bool dark, bool black, bool animate = true);

    const GlassStyle& style() const { return m_style; }
    // The style the running animation ends on (the current one when none runs).
    const GlassStyle& targetStyle() const { return m_target; }
    QColor background() const { return m_style.background(); }
    QColor panel() const { return m_style.panel(); }
    QColor border() const { return m_style.border(); }
    QColor sheet() const { return m_style.sheet(); }
    QColor menu() const { return m_style.menu(); }
    bool dark() const { return m_dark; }
    QColor primary() const { return m_primary; }

Q_SIGNALS:
    void styleChanged();
    void schemeChanged();

private:
    GlassTheme();
    void apply(const GlassStyle& style);

    QColor m_primary;
    bool m_dark = true;
    bool m_black = false;
    GlassStyle m_style;
    GlassStyle m_start;
    GlassStyle m_target;
    QVariantAnimation m_animation;
};
