/*
 * Solves the damped spring equation once, in the constructor, and then evaluates it at whatever
 * time is asked. The constructor picks the solution's form from the constants and fits its
 * coefficients to the starting displacement and speed; position(), velocity() and isDone() only
 * read them, so times may be asked in any order.
 */
#include "app/look/nav_spring.h"

#include <cmath>

NavSpring::NavSpring(double start, double target, double velocity) : m_target(target) {
    const double distance = start - target;
    // The sign decides the form: 17 * 17 - 4 * 1 * 260 = -751 is negative, so the present
    // constants give the oscillating one, with m_r1 = -8.5 and m_w about 13.7.
    const double discriminant = kDamping * kDamping - 4.0 * kMass * kStiffness;
    if (discriminant < 0) {
        m_kind = Kind::Under;
        m_w = std::sqrt(-discriminant) / (2.0 * kMass);
        m_r1 = -kDamping / (2.0 * kMass);
        m_c1 = distance;
        // Makes the speed at time 0 equal the given one. From 0 to 1 at rest, the distance is -1,
        // so m_c1 = -1 and m_c2 = -8.5 / 13.7, about -0.62.
        m_c2 = (velocity - m_r1 * distance) / m_w;
    } else if (discriminant == 0) {
        m_kind = Kind::Critical;
        m_r1 = -kDamping / (2.0 * kMass);
        m_c1 = distance;
        m_c2 = velocity - m_r1 * distance;
    } else {
        m_kind = Kind::Over;
        m_r1 = (-kDamping - std::sqrt(discriminant)) / (2.0 * kMass);
        m_r2 = (-kDamping + std::sqrt(discriminant)) / (2.0 * kMass);
        m_c2 = (velocity - m_r1 * distance) / (m_r2 - m_r1);
        m_c1 = distance - m_c2;
    }
}

double NavSpring::position(double t) const {
    switch (m_kind) {
    case Kind::Under:
        return m_target +
               std::exp(m_r1 * t) * (m_c1 * std::cos(m_w * t) + m_c2 * std::sin(m_w * t));
    case Kind::Critical:
        return m_target + (m_c1 + m_c2 * t) * std::exp(m_r1 * t);
    case Kind::Over:
        return m_target + m_c1 * std::exp(m_r1 * t) + m_c2 * std::exp(m_r2 * t);
    }
    return m_target;
}

double NavSpring::velocity(double t) const {
    switch (m_kind) {
    case Kind::Under: {
        const double e = std::exp(m_r1 * t);
        // The exact derivative of position(), so a change to one formula needs the same change in
        // the other.
        return e * ((m_r1 * m_c1 + m_w * m_c2) * std::cos(m_w * t) +
                    (m_r1 * m_c2 - m_w * m_c1) * std::sin(m_w * t));
    }
    case Kind::Critical: {
        const double e = std::exp(m_r1 * t);
        return e * (m_r1 * (m_c1 + m_c2 * t) + m_c2);
    }
    case Kind::Over:
        return m_c1 * m_r1 * std::exp(m_r1 * t) + m_c2 * m_r2 * std::exp(m_r2 * t);
    }
    return 0;
}

bool NavSpring::isDone(double t) const {
    // Both tests are needed: an overshooting spring crosses the target at speed, and stands still
    // for an instant at its furthest point.
    return std::abs(position(t) - m_target) < kTolerance && std::abs(velocity(t)) < kTolerance;
}
