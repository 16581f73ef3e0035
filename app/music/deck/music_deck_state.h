#pragma once

// The music deck's own state, as an item that fills the deck: it takes every touch in its area
// (tap, or drag round the ring), keeps the bars and the pulse moving while a frame ticker runs
// (the view's FrameAnimation calls tick while `ticking`), and raises `frame` on every tick for
// the ring and the record's pulse to repaint. The ticker runs while music plays and, after a
// pause or any change of the inputs, until the bars have settled; then the deck costs nothing.
//
// `spectrum` takes an AudioSpectrum in a QVariant (null or anything else: none); `position` is
// a function answering the playback position in milliseconds, asked only while a spectrum plays.

#include "app/music/deck/music_deck_motion.h"
#include "app/music/deck/music_ring_drag.h"

#include <QJSValue>
#include <QPointF>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class MusicDeckState : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString songId READ songId WRITE setSongId NOTIFY songIdChanged FINAL)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged FINAL)
    Q_PROPERTY(double spin READ spin WRITE setSpin NOTIFY spinChanged FINAL)
    Q_PROPERTY(QVariant spectrum READ spectrum WRITE setSpectrum NOTIFY spectrumChanged FINAL)
    Q_PROPERTY(QJSValue position READ position WRITE setPosition NOTIFY positionChanged FINAL)
    Q_PROPERTY(bool canSeek READ canSeek WRITE setCanSeek NOTIFY canSeekChanged FINAL)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged FINAL)
    Q_PROPERTY(int frame READ frame NOTIFY frameChanged FINAL)
    Q_PROPERTY(double pulse READ pulse NOTIFY frameChanged FINAL)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged FINAL)

public:
    explicit MusicDeckState(QQuickItem* parent = nullptr);

    // 96 levels in 0.22..1.0 from the song's identity (the same in every run).
    static MusicDeckMotion::Levels levelsFor(const QString& identity) {
        return MusicDeckMotion::levelsFor(identity);
    }
    // The point's clockwise fraction round the centre of the size, 0 at 12 o'clock.
    static double fractionAt(QPointF point, QSizeF size) {
        return MusicRingDrag::fractionAt(point, size);
    }

    QString songId() const { return motion_.songId(); }
    void setSongId(const QString& songId);
    bool playing() const { return playing_; }
    void setPlaying(bool playing);
    double spin() const { return spin_; }
    void setSpin(double spin);
    QVariant spectrum() const;
    void setSpectrum(const QVariant& spectrum);
    QJSValue position() const { return position_; }
    void setPosition(const QJSValue& position);
    bool canSeek() const { return canSeek_; }
    void setCanSeek(bool canSeek);
    bool ticking() const { return ticking_; }
    int frame() const { return frame_; }
    double pulse() const { return motion_.pulse(); }
    bool dragging() const { return drag_.dragging(); }

    const MusicDeckMotion::Levels& bars() const { return motion_.bars(); }

    // One displayed frame, the given time after the previous one.
    Q_INVOKABLE void tick(double secondsSinceLast);

Q_SIGNALS:
    void songIdChanged();
    void playingChanged();
    void spinChanged();
    void spectrumChanged();
    void positionChanged();
    void canSeekChanged();
    void tickingChanged();
    void frameChanged();
    void draggingChanged();
    // The ring is dragged to this fraction.
    void scrub(double fraction);
    // Seek to this fraction.
    void seek(double fraction);
    // A drag was cancelled.
    void scrubEnd();
    void togglePlay();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private:
    void inputsChanged();
    void setTicking(bool ticking);
    void raise(MusicRingDrag::Outcome outcome);
    std::chrono::microseconds positionNow();

    MusicDeckMotion motion_;
    MusicRingDrag drag_;
    bool playing_ = false;
    double spin_ = 0.0;
    std::optional<AudioSpectrum> spectrum_;
    QJSValue position_;
    bool canSeek_ = false;
    bool ticking_ = false;
    int frame_ = 0;
    // A press that has not moved far enough to be a drag yet.
    std::optional<QPointF> pressedAt_;
    bool dragStarted_ = false;
};
