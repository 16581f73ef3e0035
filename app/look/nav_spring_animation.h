#pragma once

#include "app/look/nav_spring.h"

#include <QAbstractAnimation>

#include <optional>

// Runs a NavSpring against the animation clock (the window's frame clock inside Qt Quick) and
// reports each step until the spring settles, then stops on the exact target. UI thread.
class NavSpringAnimation : public QAbstractAnimation {
    Q_OBJECT

public:
    using QAbstractAnimation::QAbstractAnimation;

    void run(const NavSpring& spring);
    // The target of the running spring, none when it is stopped.
    std::optional<double> runningTarget() const;

    int duration() const override { return -1; }

Q_SIGNALS:
    void stepped(double position, double velocity);

protected:
    void updateCurrentTime(int ms) override;

private:
    std::optional<NavSpring> m_spring;
};
