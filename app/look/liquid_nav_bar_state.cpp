/*
 * Turns mouse input and index changes into the motion of the navigation bar's bubble, with
 * positions counted in entries and not in pixels. A drag sets the position directly, from
 * dragStart through dragBy to release; otherwise m_spring steps it towards an entry. Both report
 * through setMotion. A user's choice is only announced with selected: m_index changes when
 * setIndex is called.
 */
#include "app/look/liquid_nav_bar_state.h"

#include "app/look/glass_style.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

LiquidNavBarState::LiquidNavBarState(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    QObject::connect(
        &m_spring, &NavSpringAnimation::stepped, this,
        [this](double position, double velocity) { setMotion(position, velocity, false); });
}

void LiquidNavBarState::setCount(int count) {
    // At least one, since entryWidth divides by the count.
    count = std::max(count, 1);
    if (count == m_count) {
        return;
    }
    m_count = count;
    Q_EMIT countChanged();
    Q_EMIT layoutChanged();
    if (m_position > lastEntry()) {
        // The bubble would lie past the new last entry, so it jumps there; a spring left running
        // would move it away again at its next step.
        m_spring.stop();
        setMotion(lastEntry(), 0, m_dragging);
    } else {
        // The position stays, but the bubble's rectangle depends on the entry width, which has
        // changed.
        Q_EMIT motionChanged();
    }
}

void LiquidNavBarState::setIndex(int index) {
    if (index == m_index) {
        return;
    }
    m_index = index;
    Q_EMIT indexChanged();
    // While QML is still setting properties the bubble is placed without a spring;
    // componentComplete clamps it once the count is known too.
    if (!isComponentComplete()) {
        setMotion(index, 0, false);
        return;
    }
    // A changed index during a drag is ignored; a spring already heading there keeps its
    // momentum (the bar itself started it when it reported the choice).
    if (m_dragging || springTarget() == std::optional<double>(index)) {
        return;
    }
    springTo(index, 0);
}

double LiquidNavBarState::entryWidth() const {
    return width() / m_count;
}

QRectF LiquidNavBarState::bubble() const {
    return bubbleRect(m_position, entryWidth(), m_dragging, m_velocity);
}

// A new entry is only reported, and the bubble moves when the index changes. Tapping the current
// entry springs the bubble back onto it.
void LiquidNavBarState::tap(int entry) {
    if (entry < 0 || entry >= m_count) {
        return;
    }
    if (entry == m_index) {
        springTo(entry, 0);
        return;
    }
    Q_EMIT selectionClick();
    Q_EMIT selected(entry);
}

void LiquidNavBarState::dragStart() {
    m_spring.stop();
    setMotion(m_position, 0, true);
}

void LiquidNavBarState::dragBy(double dx) {
    const double w = entryWidth();
    if (!m_dragging || w <= 0) {
        return;
    }
    // Moving 40 pixels with entries 80 wide shifts the bubble by half an entry. The velocity stays
    // 0, so it does not stretch under the finger.
    setMotion(std::clamp(m_position + dx / w, 0.0, static_cast<double>(lastEntry())), 0, true);
}

void LiquidNavBarState::release(double pixelsPerSecond) {
    if (!m_dragging) {
        return;
    }
    const double w = entryWidth();
    const double v = w > 0 ? pixelsPerSecond / w : 0.0;
    const int target = releaseTarget(m_position, v, m_count);
    setMotion(m_position, 0, false);
    // The drag flag is cleared and the spring started before selected is emitted: a handler that
    // calls setIndex then finds the spring already heading there and leaves its momentum alone.
    springTo(target, v);
    if (target != m_index) {
        Q_EMIT selectionClick();
        Q_EMIT selected(target);
    }
}

int LiquidNavBarState::releaseTarget(double position, double entriesPerSecond, int count) {
    // Looks 0.12 s ahead: from 1.3 at 4 entries per second the projection is 1.78, so entry 2; at
    // rest it would be entry 1.
    const double projected = std::round(position + 0.12 * entriesPerSecond);
    return static_cast<int>(
        std::clamp(projected, 0.0, static_cast<double>(std::max(count - 1, 0))));
}

double LiquidNavBarState::closeness(double position, int entry) {
    // 1 on the entry, falling to 0 one entry away: position 1.25 gives 0.75 for entry 1 and 0.25
    // for entry 2.
    return std::clamp(1.0 - std::abs(position - entry), 0.0, 1.0);
}

double LiquidNavBarState::entryScale(double closeness, bool lens) {
    return lens ? 1.0 : 1.0 + 0.08 * closeness;
}

QColor LiquidNavBarState::entryColor(const QColor& muted, const QColor& full, double closeness) {
    return GlassStyle::lerpColor(muted, full, std::clamp(closeness, 0.0, 1.0));
}

// Reaches its limit of 0.5 at about 5.6 entries per second, in either direction.
double LiquidNavBarState::stretchFor(double velocity) {
    return std::clamp(0.09 * std::abs(velocity), 0.0, 0.5);
}

QRectF LiquidNavBarState::bubbleRect(double position, double entryWidth, bool dragging,
                                     double velocity) {
    const double s = stretchFor(velocity);
    // 12 taller than the strip at rest and 22 while dragged, so the top below is negative, -6 or
    // -11. At the full stretch of 0.5 the bubble is half an entry wider and its height shrinks to
    // 77.5 %.
    const double h = ((dragging ? 5.0 : 0.0) + 6.0) * 2.0 + kStripHeight;
    const double height = h * (1.0 - 0.45 * s);
    const double width = (1.0 + s) * entryWidth + 6.0;
    const double left = (position + 0.5) * entryWidth - width / 2.0;
    return QRectF(left, (kStripHeight - height) / 2.0, width, height);
}

void LiquidNavBarState::componentComplete() {
    QQuickItem::componentComplete();
    setMotion(std::clamp(static_cast<double>(m_index), 0.0, static_cast<double>(lastEntry())), 0,
              false);
}

void LiquidNavBarState::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The bubble is in local coordinates, so a mere move changes nothing.
    if (newGeometry.size() != oldGeometry.size()) {
        Q_EMIT layoutChanged();
        Q_EMIT motionChanged();
    }
}

void LiquidNavBarState::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    m_pressPos = event->position();
    m_lastX = m_pressPos.x();
    m_tracker.reset();
    m_tracker.add(static_cast<qint64>(event->timestamp()), m_lastX);
    event->accept();
}

void LiquidNavBarState::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) {
        return;
    }
    const QPointF pos = event->position();
    m_tracker.add(static_cast<qint64>(event->timestamp()), pos.x());
    if (!m_dragging) {
        // A horizontal drag starts once the pointer has moved past the slop; the slop itself
        // does not move the bubble.
        if (std::abs(pos.x() - m_pressPos.x()) <=
            QGuiApplication::styleHints()->startDragDistance()) {
            return;
        }
        // Keeps a parent such as a Flickable from taking over the drag.
        setKeepMouseGrab(true);
        m_lastX = pos.x();
        dragStart();
        return;
    }
    dragBy(pos.x() - m_lastX);
    m_lastX = pos.x();
}

void LiquidNavBarState::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed) {
        return;
    }
    m_pressed = false;
    const QPointF pos = event->position();
    if (m_dragging) {
        m_tracker.add(static_cast<qint64>(event->timestamp()), pos.x());
        dragBy(pos.x() - m_lastX);
        setKeepMouseGrab(false);
        release(m_tracker.velocity());
        return;
    }
    const double w = entryWidth();
    if (w > 0 && contains(pos)) {
        // A release exactly on the right edge can give m_count, which tap ignores.
        tap(static_cast<int>(std::floor(pos.x() / w)));
    }
}

// Losing the grab must not count as a tap. After a normal release m_dragging is already false, so
// nothing is cancelled.
void LiquidNavBarState::mouseUngrabEvent() {
    m_pressed = false;
    if (m_dragging) {
        setKeepMouseGrab(false);
        cancelDrag();
    }
}

void LiquidNavBarState::springTo(double target, double velocity) {
    // Starts at the current position, so a retargeted bubble does not jump.
    m_spring.run(NavSpring(m_position, target, velocity));
}

void LiquidNavBarState::setMotion(double position, double velocity, bool dragging) {
    // Repeating the same state emits nothing; otherwise all three fields are set before the
    // signal, so handlers see them consistent.
    if (position == m_position && velocity == m_velocity && dragging == m_dragging) {
        return;
    }
    m_position = position;
    m_velocity = velocity;
    m_dragging = dragging;
    Q_EMIT motionChanged();
}
