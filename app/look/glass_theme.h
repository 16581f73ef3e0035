#pragma once

#include "app/look/glass_style.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The process-wide glass style that every view draws with (GlassStyle::of: the style of the theme
// in use), and the dark theme's style that the video player draws with. Both are AppTheme's
// shown colours, so they move from the old style to the new one with the rest of the theme over
// 200 ms and a theme change never jumps. Lives on the UI thread.
class GlassTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(GlassStyle style READ style NOTIFY styleChanged FINAL)
    Q_PROPERTY(GlassStyle darkStyle READ darkStyle NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor background READ background NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor panel READ panel NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor border READ border NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor sheet READ sheet NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor menu READ menu NOTIFY styleChanged FINAL)
    // The panel's fill where nothing blurs beneath it (GlassStyle::flatPanel).
    Q_PROPERTY(QColor flatPanel READ flatPanel NOTIFY styleChanged FINAL)
    // The fill of dialogs and sheets where nothing blurs beneath them (GlassStyle::flatSheet).
    Q_PROPERTY(QColor flatSheet READ flatSheet NOTIFY styleChanged FINAL)
    Q_PROPERTY(bool dark READ dark NOTIFY schemeChanged FINAL)
    Q_PROPERTY(QColor primary READ primary NOTIFY schemeChanged FINAL)

public:
    static GlassTheme& instance();
    static GlassTheme* create(QQmlEngine*, QJSEngine*);

    GlassStyle style() const;
    GlassStyle darkStyle() const;
    // The style the running animation ends on (the current one when none runs).
    GlassStyle targetStyle() const;
    QColor background() const { return style().background(); }
    QColor panel() const { return style().panel(); }
    QColor border() const { return style().border(); }
    QColor sheet() const { return style().sheet(); }
    QColor menu() const { return style().menu(); }
    QColor flatPanel() const { return style().flatPanel(); }
    QColor flatSheet() const { return style().flatSheet(); }
    bool dark() const { return m_dark; }
    QColor primary() const { return m_primary; }

    // The dark form of GlassPanel (for dark media): black at 0.32 over a blur, or at 0.72 where
    // nothing blurs, so that white text reads over any picture.
    Q_INVOKABLE static QColor darkPanelFill(bool blurred);

Q_SIGNALS:
    void styleChanged();
    void schemeChanged();

private:
    GlassTheme();

    QColor m_primary;
    bool m_dark = true;
};
