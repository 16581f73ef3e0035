/*
 * Turns the animation clock's milliseconds into spring steps, sent through stepped() until the
 * spring settles.
 */
#include "app/look/nav_spring_animation.h"

void NavSpringAnimation::run(const NavSpring& spring) {
    // start() does nothing on a running animation, so without the stop a new spring would begin at
    // the old one's elapsed time.
    stop();
    m_spring = spring;
    start();
}

std::optional<double> NavSpringAnimation::runningTarget() const {
    if (state() != QAbstractAnimation::Running || !m_spring) {
        return std::nullopt;
    }
    return m_spring->target();
}

void NavSpringAnimation::updateCurrentTime(int ms) {
    if (!m_spring) {
        return;
    }
    const double t = ms / 1000.0;
    if (m_spring->isDone(t)) {
        const double target = m_spring->target();
        // Ends exactly on the target at speed 0, dropping the remainder below the tolerance.
        Q_EMIT stepped(target, 0.0);
        // The duration is undefined (-1), so the animation doesn't end by itself.
        stop();
        return;
    }
    Q_EMIT stepped(m_spring->position(t), m_spring->velocity(t));
}
