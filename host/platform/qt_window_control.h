#pragma once

// HostWindowControl over a Qt window. Lives on the UI thread; does not own the window, which
// must outlive it.

#include "host/platform/host_window_control.h"

class QWindow;

class QtWindowControl final : public HostWindowControl {
public:
    explicit QtWindowControl(QWindow& window);

    State state() const override;
    QRect geometry() const override;
    void setGeometry(const QRect& geometry) override;
    void showFullScreen() override;
    void showMaximized() override;
    void showNormal() override;
    void raiseAndActivate() override;

private:
    QWindow& window_;
};
