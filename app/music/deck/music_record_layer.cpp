/*
 * Paints one of four round layers of the record, chosen by part_, each centred and sized from the
 * item's shorter side. The setters only store a value and ask for a repaint. The disc decodes its
 * artwork while painting, when the needed pixel size is known, and keeps the result in picture_
 * with its size in pictureSize_, so later paints reuse it.
 */
#include "app/music/deck/music_record_layer.h"

#include <QBuffer>
#include <QConicalGradient>
#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

// Decoding a cover never takes more than this (in megabytes).
constexpr int kDecodeLimitMb = 64;

// Scales the channels by 1 - amount and leaves alpha alone: 0.6 keeps 40 % of the colour.
QColor towardBlack(const QColor& color, double amount) {
    return QColor::fromRgbF(float(color.redF() * (1.0 - amount)),
                            float(color.greenF() * (1.0 - amount)),
                            float(color.blueF() * (1.0 - amount)), color.alphaF());
}

} // namespace

MusicRecordLayer::MusicRecordLayer(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void MusicRecordLayer::setPart(Part part) {
    if (part == part_) {
        return;
    }
    part_ = part;
    Q_EMIT partChanged();
    update();
}

void MusicRecordLayer::setArt(const QByteArray& art) {
    if (art == art_) {
        return;
    }
    art_ = art;
    // Clearing the size makes the next paint decode; otherwise the old size would still match and
    // the new artwork wouldn't be loaded.
    picture_ = QImage();
    pictureSize_ = QSize();
    Q_EMIT artChanged();
    update();
}

void MusicRecordLayer::setColor(const QColor& color) {
    if (color == color_) {
        return;
    }
    color_ = color;
    Q_EMIT colorChanged();
    update();
}

// Cuts out the centre square: for side 300, a 1000 by 500 picture is decoded at 600 by 300 and
// copied from x = 150. Bytes that can't be decoded give a null image, and paintDisc then draws its
// colour sweep.
QImage MusicRecordLayer::coverPicture(const QByteArray& bytes, int side) {
    if (bytes.isEmpty() || side <= 0) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodeLimitMb);
    const QSize full = reader.size();
    if (full.isEmpty()) {
        return {};
    }
    reader.setScaledSize(full.scaled(QSize(side, side), Qt::KeepAspectRatioByExpanding));
    const QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    // The middle square.
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

void MusicRecordLayer::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    switch (part_) {
    case Part::Halo:
        paintHalo(painter);
        break;
    case Part::Glow:
        paintGlow(painter);
        break;
    case Part::Disc:
        paintDisc(painter);
        break;
    case Part::Sheen:
        paintSheen(painter);
        break;
    }
}

void MusicRecordLayer::paintHalo(QPainter* painter) const {
    // A blurred filled circle: full to 0.64 of the item's half side less the blur, then fading
    // over the blur's reach (sigma 21, the middle of the pulse's 10..32).
    const double outer = std::min(width(), height()) / 2.0;
    if (outer <= 0.0) {
        return;
    }
    // With outer 150 the colour is full up to 66, half at 108 and gone at 150. Below 84 the first
    // edge would turn negative, hence the max at its stop.
    const double reach = std::min(outer, 42.0);
    const double radius = outer - reach;
    QColor clear = color_;
    clear.setAlphaF(0.0F);
    QColor half = color_;
    half.setAlphaF(0.5F);
    QRadialGradient gradient(QPointF(width() / 2.0, height() / 2.0), outer);
    gradient.setColorAt(0.0, color_);
    gradient.setColorAt(std::max(0.0, (radius - reach) / outer), color_);
    gradient.setColorAt(radius / outer, half);
    gradient.setColorAt(1.0, clear);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(QPointF(width() / 2.0, height() / 2.0), outer, outer);
}

void MusicRecordLayer::paintGlow(QPainter* painter) const {
    const double outer = std::min(width(), height()) / 2.0;
    const double rim = outer - kGlowReach + 2.0; // the record's rim plus the spread
    // An item too small to hold the glow around a rim draws nothing, which also keeps the stop at
    // rim / outer above 0.
    if (outer <= 0.0 || rim <= 0.0) {
        return;
    }
    QColor glow = color_;
    glow.setAlphaF(0.45F);
    QColor clear = glow;
    clear.setAlphaF(0.0F);
    QRadialGradient gradient(QPointF(width() / 2.0, height() / 2.0), outer);
    gradient.setColorAt(0.0, glow);
    gradient.setColorAt(std::max(0.0, (rim - 22.0) / outer), glow);
    gradient.setColorAt(rim / outer,
                        QColor::fromRgbF(glow.redF(), glow.greenF(), glow.blueF(), 0.25F));
    gradient.setColorAt(1.0, clear);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(QPointF(width() / 2.0, height() / 2.0), outer, outer);
}

void MusicRecordLayer::paintDisc(QPainter* painter) {
    const double side = std::min(width(), height());
    if (side <= 0.0) {
        return;
    }
    const double r = side / 2.0;
    const QPointF c(width() / 2.0, height() / 2.0);
    const QRectF box(c.x() - r, c.y() - r, side, side);
    QPainterPath circle;
    circle.addEllipse(box);
    // The clip stays on for the whole disc and cuts the square picture or sweep to the circle.
    painter->setClipPath(circle);

    // Decoding in device pixels keeps the cover sharp: side 200 at ratio 1.5 asks for 300. Outside
    // a window the ratio is 1.
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize wanted = (box.size() * scale).toSize();
    if (!art_.isEmpty() && pictureSize_ != wanted) {
        picture_ = coverPicture(art_, wanted.width());
        // Stored even when decoding failed, so broken artwork isn't tried again on each paint.
        pictureSize_ = wanted;
    }
    if (!picture_.isNull()) {
        painter->drawImage(box, picture_);
    } else {
        // Starts at 12 o'clock and runs counterclockwise; the first and last stops share a colour,
        // so no seam shows.
        QConicalGradient sweep(c, 90.0);
        sweep.setColorAt(0.0, color_);
        sweep.setColorAt(0.25, towardBlack(color_, 0.6));
        sweep.setColorAt(0.5, color_);
        sweep.setColorAt(0.75, towardBlack(color_, 0.45));
        sweep.setColorAt(1.0, color_);
        painter->fillRect(box, sweep);
        QFont icons(QStringLiteral("Material Icons"));
        icons.setPixelSize(std::max(1, int(side * 0.4)));
        painter->setFont(icons);
        painter->setPen(Qt::white);
        // The icon font turns this name into a single glyph by ligature.
        painter->drawText(box, Qt::AlignCenter, QStringLiteral("music_note"));
    }

    // Grooves.
    QRadialGradient shade(c, r);
    // Clear up to 0.62 of the radius, then darkening to 45 % black (115 of 255) at the rim.
    shade.setColorAt(0.0, Qt::transparent);
    shade.setColorAt(0.62, Qt::transparent);
    shade.setColorAt(1.0, QColor(0, 0, 0, 115));
    painter->setPen(Qt::NoPen);
    painter->setBrush(shade);
    painter->drawEllipse(c, r, r);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(255, 255, 255, 18), 1.0));
    for (int i = 0; i < 10; ++i) {
        // Ten rings, from 0.30 to 0.93 of the radius.
        const double a = 0.30 + 0.07 * i;
        painter->drawEllipse(c, r * a, r * a);
    }
    painter->setPen(QPen(QColor(255, 255, 255, 89), 1.5));
    painter->setBrush(QColor(0, 0, 0, 222));
    painter->drawEllipse(c, 0.075 * r, 0.075 * r);
}

void MusicRecordLayer::paintSheen(QPainter* painter) const {
    const double side = std::min(width(), height());
    if (side <= 0.0) {
        return;
    }
    const QPointF c(width() / 2.0, height() / 2.0);
    QConicalGradient sweep(c, 90.0);
    // Two white glints on opposite sides, at 0.1 with alpha 36 of 255 and at 0.6 with 22. The
    // other stops are white at alpha 0, at both ends too, so the sweep closes without a seam.
    const std::pair<double, QRgb> stops[] = {
        {0.0, 0x00FFFFFF}, {0.1, 0x24FFFFFF},  {0.22, 0x00FFFFFF}, {0.5, 0x00FFFFFF},
        {0.6, 0x16FFFFFF}, {0.72, 0x00FFFFFF}, {1.0, 0x00FFFFFF}};
    for (const auto& [at, argb] : stops) {
        sweep.setColorAt(at, QColor::fromRgba(argb));
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(sweep);
    painter->drawEllipse(c, side / 2.0, side / 2.0);
}
