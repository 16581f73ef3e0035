#pragma once

// The deck's gestures: a tap on the ring seeks there, any other tap plays or pauses; a drag that
// starts on the ring scrubs round it and seeks where it is let go, and stops at the end it came
// from when the finger crosses 12 o'clock. Plain C++ over Qt Core; the deck calls it with points
// in its own coordinates and raises what it answers.

#include <QPointF>
#include <QSizeF>

#include <optional>

class MusicRingDrag {
public:
    // The point's clockwise fraction round the centre of the size, 0 at 12 o'clock, in [0, 1).
    static double fractionAt(QPointF point, QSizeF size);
    // The point lies on the ring: at least 0.66 of half the shorter side from the centre.
    static bool onRing(QPointF point, QSizeF size);

    // What the deck does after a gesture step.
    struct Outcome {
        enum class Kind { None, TogglePlay, Scrub, Seek, ScrubEnd };
        Kind kind = Kind::None;
        double fraction = 0.0;
        bool operator==(const Outcome&) const = default;
    };

    Outcome tap(QPointF point, QSizeF size, bool canSeek) const;
    Outcome start(QPointF point, QSizeF size, bool canSeek);
    Outcome update(QPointF point, QSizeF size);
    Outcome end();
    Outcome cancel();

    bool dragging() const { return dragging_; }
    double fraction() const { return fraction_; }

private:
    bool dragging_ = false;
    double fraction_ = 0.0;
};
