/*
 * Translates between the host's window interface and a Qt window. No state is stored here: each
 * question is answered from the window itself, and each request is passed straight on.
 */
#include "host/platform/qt_window_control.h"

#include <QWindow>

QtWindowControl::QtWindowControl(QWindow& window) : window_(window) {}

HostWindowControl::State QtWindowControl::state() const {
    if (!window_.isVisible()) {
        return State::Hidden;
    }
    // windowStates() follows the window manager's own changes (its full-screen key, its menu).
    const Qt::WindowStates states = window_.windowStates();
    // Several flags can be set at once and the first match wins: a maximised window that is then
    // minimised reports Minimized.
    if (states & Qt::WindowFullScreen) {
        return State::FullScreen;
    }
    if (states & Qt::WindowMinimized) {
        return State::Minimized;
    }
    if (states & Qt::WindowMaximized) {
        return State::Maximized;
    }
    return State::Windowed;
}

QRect QtWindowControl::geometry() const {
    return window_.geometry();
}

void QtWindowControl::setGeometry(const QRect& geometry) {
    window_.setGeometry(geometry);
}

void QtWindowControl::showFullScreen() {
    window_.showFullScreen();
}

void QtWindowControl::showMaximized() {
    window_.showMaximized();
}

void QtWindowControl::showNormal() {
    window_.showNormal();
}

void QtWindowControl::raiseAndActivate() {
    if (window_.windowStates() & Qt::WindowMinimized) {
        // Clears only the minimised flag, so a maximised or full-screen window comes back as it
        // was.
        window_.setWindowStates(window_.windowStates() & ~Qt::WindowMinimized);
    }
    // A hidden window stays hidden: raising does not show it.
    if (!window_.isVisible()) {
        return;
    }
    window_.raise();
    window_.requestActivate();
}
