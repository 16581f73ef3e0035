#pragma once

// A HostWindowControl that only does what it is told: full screen and maximised take the
// screen's rectangles, showNormal keeps whatever geometry the window has, so restoring the
// old geometry is the caller's job. UI thread.

#include "host/platform/host_window_control.h"

namespace testing_support {

class FakeWindowControl final : public HostWindowControl {
public:
    static constexpr QRect kScreen{0, 0, 1920, 1080};
    static constexpr QRect kMaximized{0, 0, 1920, 1040};

    State current = State::Windowed;
    QRect rect{10, 10, 1280, 760};
    int raised = 0;

    State state() const override { return current; }
    QRect geometry() const override { return rect; }
    void setGeometry(const QRect& geometry) override { rect = geometry; }
    void showFullScreen() override {
        current = State::FullScreen;
        rect = kScreen;
    }
    void showMaximized() override {
        current = State::Maximized;
        rect = kMaximized;
    }
    void showNormal() override { current = State::Windowed; }
    void raiseAndActivate() override { ++raised; }
};

} // namespace testing_support
