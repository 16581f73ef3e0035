#pragma once

// The ring of the music deck, painted as a layer of its own: the 96 bars (the played part in the
// accent colour), the thin track with the played arc and the knob. Repaints on every tick of its
// deck and when the progress or colour changes; nothing else is computed per frame. Each bar is
// a blit of a round-capped bar drawn once per size and colour, and the track one of a circle drawn
// once per size; the knob's glow is a radial gradient. The halo under the ring is a layer of its own (MusicRecordLayer's Halo), scaled and
// faded with the pulse on the GPU.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class MusicDeckState;

class MusicWaveRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MusicDeckState* deck READ deck WRITE setDeck NOTIFY deckChanged FINAL)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)

public:
    explicit MusicWaveRing(QQuickItem* parent = nullptr);

    MusicDeckState* deck() const { return deck_; }
    void setDeck(MusicDeckState* deck);
    double progress() const { return progress_; }
    void setProgress(double progress);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

    // The clear margin around a capsule's bar, in pixels of the ring.
    static constexpr double kCapsuleMargin = 1.0;
    // A round-capped bar of the width and colour, with room for the length between its caps,
    // inside a clear margin of kCapsuleMargin; drawn at twice the size.
    static QImage capsule(const QColor& color, double width, double length);

Q_SIGNALS:
    void deckChanged();
    void progressChanged();
    void colorChanged();

private:
    QPointer<MusicDeckState> deck_;
    QMetaObject::Connection frames_;
    double progress_ = 0.0;
    QColor color_ = QColor(0x8A, 0xB4, 0xF8);
    QImage played_;
    QImage ahead_;
    QImage track_;
    QSize spriteKey_;
    QColor spriteColor_;
};
