/*
 * Keeps the flags for the controls, the touch lock and the unlock button, and changes them on
 * pointer input and on two timers. showBriefly() is the common way to show the controls: it starts
 * the hide timer, whose callback hides them again. Locking hides the controls and hands over to
 * the unlock timer, and unlocking goes back through showBriefly(). Once m_closed is set, the timer
 * callbacks and the methods that start a timer return early.
 */
#include "app/player/controls_visibility.h"

#include "app/shell/screen_timer.h"

ControlsVisibility::ControlsVisibility(ScreenTimers& timers, bool desktop, QObject* parent)
    : QObject(parent), m_desktop(desktop),
      // The timers die with this object, so their callbacks never outlive it.
      m_hideTimer(timers.create(false, [this] { onHideTimer(); })),
      m_unlockTimer(timers.create(false, [this] { onUnlockTimer(); })) {}

ControlsVisibility::~ControlsVisibility() = default;

bool ControlsVisibility::hideTimerActive() const {
    return m_hideTimer->isActive();
}

void ControlsVisibility::resetHideTimer() {
    if (m_closed) {
        return;
    }
    m_hideTimer->stop();
    m_hideTimer->start(kHideDelay);
}

void ControlsVisibility::onHideTimer() {
    // pointerUp() restarts the timer without looking at m_visible, so it can run out over hidden
    // controls; nothing is emitted then.
    if (m_closed || !m_visible) {
        return;
    }
    m_visible = false;
    Q_EMIT changed();
}

void ControlsVisibility::showBriefly() {
    if (m_closed) {
        return;
    }
    // Comes before the lock and visibility tests, so the keys are asked for even when no flag
    // changes.
    if (m_desktop) {
        Q_EMIT reclaimKeysRequested();
    }
    if (m_locked) {
        return;
    }
    if (!m_visible) {
        m_visible = true;
        Q_EMIT changed();
    }
    resetHideTimer();
}

void ControlsVisibility::mouseMoved(QPointF point) {
    // m_mouse is empty until the first report, which therefore counts as a movement.
    if (m_mouse && *m_mouse == point) {
        return;
    }
    m_mouse = point;
    // The position is kept during a gesture too, but only a movement outside one shows the
    // controls.
    if (!m_gesture) {
        showBriefly();
    }
}

void ControlsVisibility::toggle() {
    if (m_closed) {
        return;
    }
    m_visible = !m_visible;
    Q_EMIT changed();
    if (m_visible) {
        resetHideTimer();
    } else {
        m_hideTimer->stop();
    }
}

void ControlsVisibility::gestureStarted() {
    if (m_closed) {
        return;
    }
    m_gesture = true;
    m_hideTimer->stop();
    if (m_visible) {
        m_visible = false;
        Q_EMIT changed();
    }
}

void ControlsVisibility::gestureEnded(QPointF pointer) {
    // The drag held the pointer, so the hover may report only now where the drag left it; that
    // is no new movement.
    if (m_gesture) {
        // After a drag from (100, 100) to (300, 100), a late hover report of (300, 100) equals
        // m_mouse and shows nothing.
        m_mouse = pointer;
    }
    m_gesture = false;
}

void ControlsVisibility::pointerDown() {
    m_hideTimer->stop();
}

void ControlsVisibility::pointerUp() {
    resetHideTimer();
}

void ControlsVisibility::lock() {
    if (m_closed) {
        return;
    }
    m_hideTimer->stop();
    m_locked = true;
    m_visible = false;
    Q_EMIT changed();
    // Emits changed() a second time, now with the unlock button visible.
    showUnlockBriefly();
}

void ControlsVisibility::showUnlockBriefly() {
    if (m_closed) {
        return;
    }
    m_unlockTimer->stop();
    m_unlockVisible = true;
    Q_EMIT changed();
    m_unlockTimer->start(kUnlockDelay);
}

void ControlsVisibility::onUnlockTimer() {
    if (m_closed) {
        return;
    }
    m_unlockVisible = false;
    Q_EMIT changed();
}

void ControlsVisibility::unlock() {
    if (m_closed) {
        return;
    }
    m_unlockTimer->stop();
    // Must be cleared before showBriefly(), which returns without showing anything while locked.
    m_locked = false;
    m_unlockVisible = false;
    Q_EMIT changed();
    showBriefly();
}

void ControlsVisibility::holdShown() {
    m_hideTimer->stop();
    m_visible = true;
}

void ControlsVisibility::close() {
    m_closed = true;
    m_hideTimer->stop();
    m_unlockTimer->stop();
}
