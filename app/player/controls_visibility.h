#pragma once

// Whether the player screen's controls show, and its touch lock. The controls hide kHideDelay
// after they were last shown (a pointer held down on them keeps them); while locked they stay
// hidden, and the unlock button shows for kUnlockDelay after each tap. What the screen adds on
// top (casting hides the controls too) is the screen's.
//
// Owns: the visible, locked and unlock-visible flags, whether a gesture runs, the last mouse
// position, and the hide and unlock timers. Owned by the player screen; after close() nothing
// changes any more. UI thread.

#include <QObject>
#include <QPointF>

#include <chrono>
#include <memory>
#include <optional>

class ScreenTimer;
class ScreenTimers;

class ControlsVisibility : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kHideDelay{3000};
    static constexpr std::chrono::milliseconds kUnlockDelay{3000};

    // desktop: the screen takes keys back whenever it shows the controls (see
    // reclaimKeysRequested).
    ControlsVisibility(ScreenTimers& timers, bool desktop, QObject* parent = nullptr);
    ~ControlsVisibility() override;

    bool visible() const { return m_visible; }
    bool locked() const { return m_locked; }
    bool unlockVisible() const { return m_unlockVisible; }
    bool hideTimerActive() const;

    // Restarts the hide timer (whether or not anything plays).
    void resetHideTimer();
    // Shows the controls (unless locked) and restarts the hide timer.
    void showBriefly();
    // The pointer over the screen: only a real movement shows the controls, not the hover
    // reports the window repeats while the picture changes under a still pointer.
    void mouseMoved(QPointF point);
    // A tap on the picture: hides shown controls, shows hidden ones.
    void toggle();
    // A drag or pinch over the picture took over: the controls go, so that nothing covers its
    // indicator, and the pointer's movement doesn't bring them back until it ends (with the
    // pointer where the gesture left it).
    void gestureStarted();
    void gestureEnded(QPointF pointer);
    // A pointer down on the controls keeps them; its release restarts the hide timer.
    void pointerDown();
    void pointerUp();

    void lock();
    void unlock();
    void showUnlockBriefly();

    // The controls show and stay, without a hide timer (over the error view). Emits nothing:
    // the caller repaints once with the rest of its change.
    void holdShown();

    // The screen closes: the timers stop, and nothing changes from here on.
    void close();

Q_SIGNALS:
    // One of the flags changed.
    void changed();
    // On the desktop, every show first hands the keyboard back to the screen's keys.
    void reclaimKeysRequested();

private:
    void onHideTimer();
    void onUnlockTimer();

    bool m_desktop;
    bool m_visible = true;
    bool m_locked = false;
    bool m_unlockVisible = false;
    bool m_closed = false;
    bool m_gesture = false;
    std::optional<QPointF> m_mouse;
    std::unique_ptr<ScreenTimer> m_hideTimer;
    std::unique_ptr<ScreenTimer> m_unlockTimer;
};
