#include "app/music/deck/music_wave_ring.h"

#include "app/music/deck/music_deck_state.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

QColor withAlpha(QColor color, double opacity) {
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * color.alphaF()));
    return color;
}

// A soft disc: the colour full to the radius, fading out over about two sigmas past it, as a
// Gaussian blur of a filled circle looks.
void softDisc(QPainter* painter, QPointF centre, double radius, double sigma, const QColor& color) {
    const double outer = radius + 2.0 * sigma;
    QRadialGradient gradient(centre, outer);
    const double edge = std::max(0.0, (radius - 2.0 * sigma) / outer);
    gradient.setColorAt(0.0, color);
    gradient.setColorAt(edge, color);
    gradient.setColorAt(radius / outer, withAlpha(color, 0.5));
    gradient.setColorAt(1.0, withAlpha(color, 0.0));
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(centre, outer, outer);
}

} // namespace

MusicWaveRing::MusicWaveRing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void MusicWaveRing::setDeck(MusicDeckState* deck) {
    if (deck == deck_) {
        return;
    }
    disconnect(frames_);
    deck_ = deck;
    if (deck_) {
        frames_ = connect(deck_, &MusicDeckState::frameChanged, this, [this] { update(); });
    }
    Q_EMIT deckChanged();
    update();
}

void MusicWaveRing::setProgress(double progress) {
    if (progress == progress_) {
        return;
    }
    progress_ = progress;
    Q_EMIT progressChanged();
    update();
}

void MusicWaveRing::setColor(const QColor& color) {
    if (color == color_) {
        return;
    }
    color_ = color;
    Q_EMIT colorChanged();
    update();
}

void MusicWaveRing::paint(QPainter* painter) {
    const double side = std::min(width(), height());
    if (side <= 0.0) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    const double r = side / 2.0;
    const QPointF c(width() / 2.0, height() / 2.0);
    const double p = deck_ ? deck_->pulse() : 0.0;
    const double g = std::clamp(std::isfinite(progress_) ? progress_ : 0.0, 0.0, 1.0);
    constexpr double turn = 2.0 * std::numbers::pi;

    // Halo.
    if (p > 0.001) {
        softDisc(painter, c, 0.64 * r * (1.0 + 0.06 * p), 10.0 + 22.0 * p,
                 withAlpha(color_, 0.5 * p));
    }

    // Bars, batched by colour.
    constexpr int n = MusicDeckMotion::kBars;
    const double w = (0.75 * r * turn / n) * 0.5;
    QPainterPath played;
    QPainterPath ahead;
    for (int i = 0; i < n; ++i) {
        const double t = (i + 0.5) / n;
        const double a = turn * t - std::numbers::pi / 2.0;
        const double bar = deck_ ? deck_->bars()[std::size_t(i)] : 0.0;
        const double length = std::max(w, 0.24 * r * bar);
        const QPointF direction(std::cos(a), std::sin(a));
        QPainterPath& path = t <= g ? played : ahead;
        path.moveTo(c + direction * 0.75 * r);
        path.lineTo(c + direction * (0.75 * r + length));
    }
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(color_, w, Qt::SolidLine, Qt::RoundCap));
    painter->drawPath(played);
    painter->setPen(QPen(QColor(255, 255, 255, 51), w, Qt::SolidLine, Qt::RoundCap));
    painter->drawPath(ahead);

    // Track and the played arc (Qt counts sixteenths of a degree, anticlockwise from 3 o'clock).
    const double track = 0.7 * r;
    const QRectF circle(c.x() - track, c.y() - track, 2 * track, 2 * track);
    painter->setPen(QPen(QColor(255, 255, 255, 36), 2.0, Qt::SolidLine, Qt::RoundCap));
    painter->drawEllipse(circle);
    if (g > 0.0) {
        painter->setPen(QPen(color_, 2.0, Qt::SolidLine, Qt::RoundCap));
        painter->drawArc(circle, 90 * 16, -int(std::lround(g * 360.0 * 16.0)));
    }

    // Knob.
    const double k = turn * g - std::numbers::pi / 2.0;
    const QPointF knob = c + QPointF(std::cos(k), std::sin(k)) * track;
    softDisc(painter, knob, 9.0, 6.0, withAlpha(color_, 0.55));
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawEllipse(knob, 5.0, 5.0);
}
