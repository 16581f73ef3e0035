#pragma once

// One layer of the deck's record, painted once for its inputs and size (never per frame: the
// view turns the disc and scales and fades for the pulse on the GPU):
// - Halo: the soft disc of the accent colour under the ring (the item is the disc plus its
//   blur's reach; the view fades it to half the pulse and swells it by 6 % of it);
// - Glow: the accent-coloured glow round the record (the item is the record plus the glow's
//   reach on each side, kGlowReach);
// - Disc: the part that turns, the artwork covering the circle, or without artwork a sweep of
//   the accent colour and its darker mixes with a white music note, and over either the grooves
//   (a shade toward the rim, ten thin circles and the spindle), all clipped to the circle;
// - Sheen: the still white sweep of light over the disc.
// The artwork is decoded at the item's size with an allocation limit; bytes that are no picture
// count as no artwork.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class MusicRecordLayer : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Part part READ part WRITE setPart NOTIFY partChanged FINAL)
    Q_PROPERTY(QByteArray art READ art WRITE setArt NOTIFY artChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)

public:
    enum class Part { Halo, Glow, Disc, Sheen };
    Q_ENUM(Part)

    // How far the glow reaches past the record's rim: its blur radius and spread.
    static constexpr double kGlowReach = 46.0;

    explicit MusicRecordLayer(QQuickItem* parent = nullptr);

    Part part() const { return part_; }
    void setPart(Part part);
    QByteArray art() const { return art_; }
    void setArt(const QByteArray& art);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

    // The picture of the bytes covering a square of the side, or a null image.
    static QImage coverPicture(const QByteArray& bytes, int side);

Q_SIGNALS:
    void partChanged();
    void artChanged();
    void colorChanged();

private:
    void paintHalo(QPainter* painter) const;
    void paintGlow(QPainter* painter) const;
    void paintDisc(QPainter* painter);
    void paintSheen(QPainter* painter) const;

    Part part_ = Part::Disc;
    QByteArray art_;
    QColor color_ = QColor(0x8A, 0xB4, 0xF8);
    QImage picture_; // the decoded artwork at the painted size
    QSize pictureSize_;
};
