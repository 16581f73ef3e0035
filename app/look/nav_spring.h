#pragma once

// The spring that carries the navigation bar's bubble to an entry: mass 1, stiffness 260,
// damping 17 (damping ratio about 0.53, so it overshoots once and settles), solved in closed form
// from a start value, a target and a starting velocity. Positions are in entry units, times in
// seconds. Plain value; any thread.
class NavSpring {
public:
    static constexpr double kMass = 1.0;
    static constexpr double kStiffness = 260.0;
    static constexpr double kDamping = 17.0;
    // Settled when both the distance to the target and the speed are below this.
    static constexpr double kTolerance = 1e-3;

    NavSpring(double start, double target, double velocity);

    double target() const { return m_target; }
    double position(double seconds) const;
    double velocity(double seconds) const;
    bool isDone(double seconds) const;

private:
    double m_target;
    // Displacement from the target: x(t) = e^(r t) (c1 cos(w t) + c2 sin(w t)) when under-damped,
    // (c1 + c2 t) e^(r t) when critically damped, c1 e^(r1 t) + c2 e^(r2 t) when over-damped.
    enum class Kind { Under, Critical, Over } m_kind;
    double m_r1 = 0;
    double m_r2 = 0;
    double m_w = 0;
    double m_c1 = 0;
    double m_c2 = 0;
};
