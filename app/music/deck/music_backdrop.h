#pragma once

// The blurred-artwork background of the music player, painted as a layer of its own: a near
// black, then the song's picture (its artwork decoded 96 pixels wide, covering the box at one and
// a half times, blurred), or without artwork an aura of three soft glows in hues around the
// accent colour, then a darkening toward the bottom. A new picture (new artwork, or a new colour
// without artwork) cross-fades in over 700 ms while the old one fades out under it; only then
// does the backdrop repaint per frame.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class MusicBackdrop : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray art READ art WRITE setArt NOTIFY artChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)

public:
    static constexpr int kArtWidth = 96;
    static constexpr double kSigma = 44.0;
    static constexpr int kFadeMs = 700;

    explicit MusicBackdrop(QQuickItem* parent = nullptr);

    QByteArray art() const { return art_; }
    void setArt(const QByteArray& art);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

    // The artwork decoded kArtWidth wide (allocation-limited); null for bytes that are no
    // picture.
    static QImage smallArt(const QByteArray& bytes);
    // A Gaussian blur of the image in both directions with the edges clamped.
    static QImage blurred(const QImage& image, double sigma);

Q_SIGNALS:
    void artChanged();
    void colorChanged();

private:
    // One picture of the cross-fade: the blurred art, or the aura of a colour.
    struct Picture {
        QImage art; // the small decoded artwork; null for the aura
        QColor color;
        QImage blurred; // the art blurred for blurredFor
        QSizeF blurredFor;
    };
    void changeTo(Picture picture);
    void paintPicture(QPainter* painter, Picture& picture, double opacity);
    void paintAura(QPainter* painter, const QColor& color) const;

    QByteArray art_;
    QColor color_ = QColor(0x8A, 0xB4, 0xF8);
    Picture current_;
    std::optional<Picture> previous_;
    QVariantAnimation fade_;
};
