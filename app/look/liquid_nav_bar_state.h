#pragma once

#include "app/look/nav_spring_animation.h"
#include "app/look/velocity_tracker.h"

#include <QColor>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// The motion and input of the navigation bar's strip: the bubble's position in entry units
// (0 = the first entry's centre), the drag that moves it, the spring that carries it to an
// entry, and the taps that choose one. The parent owns the selection: the state reports a choice
// through selected() and follows `index` when the parent changes it. The item covers the strip
// and takes its pointer input (horizontal drags anywhere on it, taps on the entries). UI thread.
class LiquidNavBarState : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged FINAL)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged FINAL)
    Q_PROPERTY(double position READ position NOTIFY motionChanged FINAL)
    Q_PROPERTY(double velocity READ velocity NOTIFY motionChanged FINAL)
    Q_PROPERTY(bool dragging READ dragging NOTIFY motionChanged FINAL)
    Q_PROPERTY(double entryWidth READ entryWidth NOTIFY layoutChanged FINAL)
    Q_PROPERTY(QRectF bubble READ bubble NOTIFY motionChanged FINAL)
    Q_PROPERTY(double stretch READ stretch NOTIFY motionChanged FINAL)

public:
    static constexpr double kStripHeight = 54.0;

    explicit LiquidNavBarState(QQuickItem* parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    int index() const { return m_index; }
    void setIndex(int index);
    double position() const { return m_position; }
    double velocity() const { return m_velocity; }
    bool dragging() const { return m_dragging; }
    double entryWidth() const;
    QRectF bubble() const;
    double stretch() const { return stretchFor(m_velocity); }
    // The entry the running spring heads for; none at rest or while dragging.
    std::optional<double> springTarget() const { return m_spring.runningTarget(); }

    // The motion, also reachable from the entries' accessibility actions and from tests.
    Q_INVOKABLE void tap(int entry);
    Q_INVOKABLE void dragStart();
    Q_INVOKABLE void dragBy(double dx);
    // Ends a drag with the horizontal release speed in pixels per second.
    Q_INVOKABLE void release(double pixelsPerSecond);
    Q_INVOKABLE void cancelDrag() { release(0.0); }

    // The rules, as pure functions.
    // The entry a drag released at position with a speed in entries per second settles on.
    static int releaseTarget(double position, double entriesPerSecond, int count);
    // How close the bubble is to an entry: 1 on it, 0 one entry away or more.
    Q_INVOKABLE static double closeness(double position, int entry);
    // The entry's growth under the bubble when no lens refracts it.
    Q_INVOKABLE static double entryScale(double closeness, bool lens);
    // An entry's colour: from the muted colour to the full one by closeness.
    Q_INVOKABLE static QColor entryColor(const QColor& muted, const QColor& full, double closeness);
    static double stretchFor(double velocity);
    // The bubble's rectangle in strip coordinates (it stands out of the 54-pixel strip).
    static QRectF bubbleRect(double position, double entryWidth, bool dragging, double velocity);

Q_SIGNALS:
    void countChanged();
    void indexChanged();
    void motionChanged();
    void layoutChanged();
    // The user chose an entry; the parent decides whether index follows.
    void selected(int index);
    // A selection haptic (a no-op on the desktop).
    void selectionClick();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private:
    void springTo(double target, double velocity);
    void setMotion(double position, double velocity, bool dragging);
    int lastEntry() const { return m_count > 0 ? m_count - 1 : 0; }

    int m_count = 1;
    int m_index = 0;
    double m_position = 0;
    double m_velocity = 0;
    bool m_dragging = false;

    NavSpringAnimation m_spring;
    VelocityTracker m_tracker;
    bool m_pressed = false;
    QPointF m_pressPos;
    double m_lastX = 0;
};
