/*
 * Turns artwork bytes or an accent colour into a Picture and cross-fades from the old one to the
 * new. The setters build a Picture for changeTo, which moves current_ into previous_ and restarts
 * fade_; its steps ask for repaints, and its end drops previous_. Blurring waits for paintPicture,
 * since its strength depends on the item's size, and the result is kept in the Picture.
 */
#include "app/music/deck/music_backdrop.h"

#include <QBuffer>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kDecodeLimitMb = 64;

// One pass of a Gaussian blur along the rows of the premultiplied ARGB image.
QImage blurRows(const QImage& source, const std::vector<float>& kernel) {
    const int radius = int(kernel.size() / 2);
    QImage target(source.size(), QImage::Format_ARGB32_Premultiplied);
    const int w = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < w; ++x) {
            float a = 0, r = 0, g = 0, b = 0;
            for (int k = -radius; k <= radius; ++k) {
                const QRgb pixel = in[std::clamp(x + k, 0, w - 1)];
                const float weight = kernel[std::size_t(k + radius)];
                a += weight * float(qAlpha(pixel));
                r += weight * float(qRed(pixel));
                g += weight * float(qGreen(pixel));
                b += weight * float(qBlue(pixel));
            }
            // Averaging premultiplied values keeps each colour at or below its alpha, as the
            // format demands; the 0.5 rounds to nearest.
            out[x] = qRgba(int(r + 0.5F), int(g + 0.5F), int(b + 0.5F), int(a + 0.5F));
        }
    }
    return target;
}

// Swaps x and y, so a w by h image becomes h by w; applying it twice restores the image.
QTransform transposed() {
    return QTransform(0, 1, 1, 0, 0, 0);
}

} // namespace

MusicBackdrop::MusicBackdrop(QQuickItem* parent) : QQuickPaintedItem(parent) {
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    fade_.setDuration(kFadeMs);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Reaching the end frees the old artwork and its blur. A stop midway doesn't raise finished,
    // so changeTo keeps the previous_ it has just set.
    connect(&fade_, &QVariantAnimation::finished, this, [this] {
        previous_.reset();
        update();
    });
    current_.color = color_;
}

void MusicBackdrop::setArt(const QByteArray& art) {
    if (art == art_) {
        return;
    }
    art_ = art;
    Q_EMIT artChanged();
    Picture next;
    next.art = smallArt(art_);
    next.color = color_;
    changeTo(std::move(next));
}

void MusicBackdrop::setColor(const QColor& color) {
    if (color == color_) {
        return;
    }
    color_ = color;
    Q_EMIT colorChanged();
    // With artwork the picture stays; the colour keys only the aura.
    if (current_.art.isNull()) {
        Picture next;
        next.color = color_;
        changeTo(std::move(next));
    } else {
        current_.color = color_;
    }
}

// A change during a fade drops the oldest picture and fades from the one that was coming in. The
// stop is needed because start() does nothing on a running animation.
void MusicBackdrop::changeTo(Picture picture) {
    previous_ = std::move(current_);
    current_ = std::move(picture);
    fade_.stop();
    fade_.start();
    update();
}

QImage MusicBackdrop::smallArt(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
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
    // The height follows the proportions: 1000 by 500 becomes 96 by 48. A very flat picture such
    // as 2000 by 5 would round to 0, hence the floor of 1.
    reader.setScaledSize(
        QSize(kArtWidth,
              std::max(1, int(std::lround(double(kArtWidth) * full.height() / full.width())))));
    const QImage image = reader.read();
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Blurs the rows, transposes, blurs the rows again and transposes back, which costs two runs of
// 2r+1 samples per pixel instead of (2r+1) squared. A sigma of 7.04 gives radius 22 and 45
// weights.
QImage MusicBackdrop::blurred(const QImage& image, double sigma) {
    if (image.isNull() || !(sigma > 0.0)) {
        return image;
    }
    const int radius = std::clamp(int(std::ceil(3.0 * sigma)), 1, 256);
    std::vector<float> kernel(std::size_t(2 * radius + 1));
    float sum = 0.0F;
    for (int k = -radius; k <= radius; ++k) {
        const float weight = float(std::exp(-(k * k) / (2.0 * sigma * sigma)));
        kernel[std::size_t(k + radius)] = weight;
        sum += weight;
    }
    // Weights that sum to 1 keep a flat area at its brightness, even where the radius is cut at
    // 256.
    for (float& weight : kernel) {
        weight /= sum;
    }
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage rows = blurRows(source, kernel);
    const QImage columns = blurRows(rows.transformed(transposed()), kernel);
    return columns.transformed(transposed());
}

void MusicBackdrop::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = boundingRect();
    painter->fillRect(box, QColor::fromRgba(0xFF08080C));
    const double t =
        fade_.state() == QAbstractAnimation::Running ? fade_.currentValue().toDouble() : 1.0;
    if (previous_) {
        paintPicture(painter, *previous_, 1.0 - t);
    }
    // Halfway through a fade, an opaque new picture gives 0.5 of the result, the old one 0.5 * 0.5
    // = 0.25 and the dark base the other 0.25.
    paintPicture(painter, current_, previous_ ? t : 1.0);
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0.0, QColor::fromRgba(0x66000000));
    shade.setColorAt(0.5, QColor::fromRgba(0x80000000));
    shade.setColorAt(1.0, QColor::fromRgba(0xD9000000));
    painter->fillRect(box, shade);
}

void MusicBackdrop::paintPicture(QPainter* painter, Picture& picture, double opacity) {
    if (opacity <= 0.0) {
        return;
    }
    painter->save();
    painter->setOpacity(opacity);
    const QRectF box = boundingRect();
    painter->setClipRect(box);
    if (picture.art.isNull()) {
        paintAura(painter, picture.color);
    } else {
        // Covering the box, then 1.5 times about the centre.
        const QSizeF art = picture.art.size();
        // A 96 by 96 picture in a 400 by 300 box gets 4.17 * 1.5 = 6.25 and is drawn 600 by 600,
        // so its borders lie outside the box.
        const double scale = std::max(box.width() / art.width(), box.height() / art.height()) * 1.5;
        // The blur is redone only when the box changes size; blurredFor starts out invalid, so a
        // picture's first paint blurs it. At scale 6.25 sigma is 44 / 6.25 = 7.04; the 0.01 floor
        // avoids dividing by 0 for an empty box.
        if (picture.blurredFor != box.size()) {
            // Blurred at the small picture's own scale: sigma in box pixels over the scale.
            picture.blurred = blurred(picture.art, kSigma / std::max(scale, 0.01));
            picture.blurredFor = box.size();
        }
        const QSizeF shown = art * scale;
        painter->drawImage(
            QRectF(box.center() - QPointF(shown.width(), shown.height()) / 2.0, shown),
            picture.blurred);
    }
    painter->restore();
}

void MusicBackdrop::paintAura(QPainter* painter, const QColor& color) const {
    const QRectF box = boundingRect();
    const double shorter = std::min(box.width(), box.height());
    // A grey has no hue and reports -1, which becomes 0. Only the hue is taken over: for 217 the
    // glows get 217, 267 and (217 + 310) % 360 = 167.
    const int hue = std::max(0, color.toHsl().hslHue());
    struct Glow {
        int offset;
        QPointF centre; // -1..1 across the box, y downwards
        double radius;  // of the shorter side
    };
    for (const Glow& glow :
         {Glow{0, {-0.8, -0.9}, 1.0}, Glow{50, {1.0, -0.1}, 0.9}, Glow{310, {-0.5, 1.0}, 1.0}}) {
        const QPointF centre(box.left() + (glow.centre.x() + 1.0) / 2.0 * box.width(),
                             box.top() + (glow.centre.y() + 1.0) / 2.0 * box.height());
        QColor inner =
            QColor::fromHslF(float((hue + glow.offset) % 360) / 360.0F, 0.75F, 0.5F, 0.6F);
        QColor outer = inner;
        outer.setAlphaF(0.0F);
        QRadialGradient gradient(centre, std::max(1.0, glow.radius * shorter));
        gradient.setColorAt(0.0, inner);
        gradient.setColorAt(1.0, outer);
        painter->fillRect(box, gradient);
    }
}
