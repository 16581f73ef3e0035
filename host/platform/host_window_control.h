#pragma once

// What the desktop channel and the instance forward need of the main window: its real state,
// its geometry, and the show and raise requests (full screen, restoring, bringing it to the
// front). Used on the UI thread only.

#include <QRect>

class HostWindowControl {
public:
    enum class State { Hidden, Windowed, Minimized, Maximized, FullScreen };

    virtual ~HostWindowControl() = default;

    // The state the window is in now, including changes the window manager made by itself.
    virtual State state() const = 0;
    virtual QRect geometry() const = 0;
    virtual void setGeometry(const QRect& geometry) = 0;
    virtual void showFullScreen() = 0;
    virtual void showMaximized() = 0;
    virtual void showNormal() = 0;
    // Restores a minimised window, raises it and asks for the focus (the window manager may
    // only mark it as wanting attention).
    virtual void raiseAndActivate() = 0;
};
