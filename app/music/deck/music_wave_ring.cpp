#include "app/music/deck/music_wave_ring.h"

#include "app/music/deck/music_deck_state.h"

#include <QPainter>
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

QImage MusicWaveRing::capsule(const QColor& color, double width, double length) {
    // Drawn at twice the size: the blits scale it down with smoothing, which keeps the edges soft.
    // The clear margin around the bar lets the blits go without antialiasing (ten times cheaper
    // than antialiased rotated blits): the blit's hard edge falls in the margin and the filtering
    // softens the bar's own edge.
    const double scale = 2.0;
    const double margin = kCapsuleMargin * scale;
    QImage image(QSize(int(std::ceil(width * scale + 2 * margin)),
                       int(std::ceil((length + width) * scale + 2 * margin))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const double w = width * scale;
    painter.drawRoundedRect(QRectF(margin, margin, w, (length + width) * scale), w / 2.0, w / 2.0);
    return image;
}

void MusicWaveRing::paint(QPainter* painter) {
    const double side = std::min(width(), height());
    if (side <= 0.0) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const double r = side / 2.0;
    const QPointF c(width() / 2.0, height() / 2.0);
    const double g = std::clamp(std::isfinite(progress_) ? progress_ : 0.0, 0.0, 1.0);
    constexpr double turn = 2.0 * std::numbers::pi;

    // Bars: each a blit of a cached round-capped bar, its two ends taken from the two ends of the
    // sprite, turned into place (far cheaper per frame than stroking 96 wide lines).
    constexpr int n = MusicDeckMotion::kBars;
    const double w = (0.75 * r * turn / n) * 0.5;
    const double longest = 0.24 * r;
    const QSize spriteKey(int(std::lround(w * 100)), int(std::lround(longest * 100)));
    if (spriteKey != spriteKey_ || color_ != spriteColor_) {
        played_ = capsule(color_, w, longest);
        ahead_ = capsule(QColor(255, 255, 255, 51), w, longest);
        spriteKey_ = spriteKey;
        spriteColor_ = color_;
    }
    const double spriteScale = (played_.width() - 2 * kCapsuleMargin * 2.0) / w;
    const double m = kCapsuleMargin;
    const QTransform base = painter->transform();
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < n; ++i) {
        const double t = (i + 0.5) / n;
        const double bar = deck_ ? deck_->bars()[std::size_t(i)] : 0.0;
        const double length = std::clamp(0.24 * r * bar, w, longest);
        const QImage& sprite = t <= g ? played_ : ahead_;
        // Upright, the bar grows up from the ring's radius at 12 o'clock; then turned to t.
        QTransform place = base;
        place.translate(c.x(), c.y());
        place.rotateRadians(turn * t);
        painter->setTransform(place);
        // The line runs from 0.75R to 0.75R + length with round caps past both ends; its two
        // halves come from the two ends of the sprite, each with the margin on its outer sides.
        const double top = -(0.75 * r + length + w / 2.0);
        const double halfHeight = (length + w) / 2.0;
        const double source = (halfHeight + m) * spriteScale;
        painter->drawImage(QRectF(-w / 2.0 - m, top - m, w + 2 * m, halfHeight + m), sprite,
                           QRectF(0, 0, sprite.width(), source));
        painter->drawImage(QRectF(-w / 2.0 - m, top + halfHeight, w + 2 * m, halfHeight + m),
                           sprite, QRectF(0, sprite.height() - source, sprite.width(), source));
    }
    painter->setTransform(base);
    painter->setRenderHint(QPainter::Antialiasing);

    // Track and the played arc (Qt counts sixteenths of a degree, anticlockwise from 3 o'clock).
    const double track = 0.7 * r;
    const QRectF circle(c.x() - track, c.y() - track, 2 * track, 2 * track);
    // The track does not change from frame to frame, and Qt strokes a translucent pen along a
    // whole circle slowly (about 1 ms at 440 px): it is drawn once per size and blitted.
    // At the pixels of the painter's target, so that a high-density screen keeps it sharp.
    const double density = painter->device()->devicePixelRatioF() *
                           std::hypot(painter->transform().m11(), painter->transform().m12());
    const QSize box(int(std::ceil(width() * density)), int(std::ceil(height() * density)));
    if (track_.size() != box || track_.devicePixelRatio() != density) {
        track_ = QImage(box, QImage::Format_ARGB32_Premultiplied);
        track_.setDevicePixelRatio(density);
        track_.fill(Qt::transparent);
        QPainter trackPainter(&track_);
        trackPainter.setRenderHint(QPainter::Antialiasing);
        trackPainter.setPen(QPen(QColor(255, 255, 255, 36), 2.0, Qt::SolidLine, Qt::RoundCap));
        trackPainter.drawEllipse(circle);
    }
    painter->drawImage(QPointF(0, 0), track_);
    painter->setBrush(Qt::NoBrush);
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
