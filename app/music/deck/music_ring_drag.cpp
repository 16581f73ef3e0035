/*
 * Turns pointer positions into gesture outcomes, measuring each point from the centre of the given
 * size. start() has to accept a point on the ring before update() or end() yields anything. end()
 * and cancel() both clear the drag, so a repeated call answers None, while fraction_ keeps the
 * last position.
 */
#include "app/music/deck/music_ring_drag.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using Kind = MusicRingDrag::Outcome::Kind;

double MusicRingDrag::fractionAt(QPointF point, QSizeF size) {
    const QPointF v = point - QPointF(size.width() / 2.0, size.height() / 2.0);
    constexpr double turn = 2.0 * std::numbers::pi;
    // With y pointing down, atan2 grows clockwise from 3 o'clock, and the added quarter turn moves
    // zero to 12 o'clock; 9 o'clock gives 1.5 pi, so 0.75.
    double angle = std::fmod(std::atan2(v.y(), v.x()) + std::numbers::pi / 2.0, turn);
    if (angle < 0.0) {
        angle += turn;
    }
    const double fraction = angle / turn;
    // Rounding can land exactly on a whole turn.
    return fraction >= 1.0 ? 0.0 : fraction;
}

bool MusicRingDrag::onRing(QPointF point, QSizeF size) {
    const QPointF v = point - QPointF(size.width() / 2.0, size.height() / 2.0);
    const double half = std::min(size.width(), size.height()) / 2.0;
    return std::hypot(v.x(), v.y()) >= 0.66 * half;
}

MusicRingDrag::Outcome MusicRingDrag::tap(QPointF point, QSizeF size, bool canSeek) const {
    if (canSeek && onRing(point, size)) {
        return {Kind::Seek, fractionAt(point, size)};
    }
    return {Kind::TogglePlay};
}

MusicRingDrag::Outcome MusicRingDrag::start(QPointF point, QSizeF size, bool canSeek) {
    dragging_ = canSeek && onRing(point, size);
    if (!dragging_) {
        return {};
    }
    fraction_ = fractionAt(point, size);
    return {Kind::Scrub, fraction_};
}

MusicRingDrag::Outcome MusicRingDrag::update(QPointF point, QSizeF size) {
    if (!dragging_) {
        return {};
    }
    double f = fractionAt(point, size);
    // A jump of over half a turn means 12 o'clock was crossed: 0.95 to 0.03 pins to 1.0, and it
    // stays pinned until the finger is within half a turn of that end.
    if (std::abs(f - fraction_) > 0.5) {
        f = fraction_ > 0.5 ? 1.0 : 0.0;
    }
    fraction_ = f;
    return {Kind::Scrub, f};
}

MusicRingDrag::Outcome MusicRingDrag::end() {
    const bool was = dragging_;
    dragging_ = false;
    return was ? Outcome{Kind::Seek, fraction_} : Outcome{};
}

MusicRingDrag::Outcome MusicRingDrag::cancel() {
    const bool was = dragging_;
    dragging_ = false;
    return was ? Outcome{Kind::ScrubEnd} : Outcome{};
}
