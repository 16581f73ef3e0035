#pragma once

// The mini player's decisions: the progress line's value, what a sideways fling does, the tap
// that opens the music player and the swipe down that stops music. Only `progress` follows the
// position, so position ticks repaint the progress line alone; the strip's texts come from
// NowPlaying, which notifies on the controller's changes.
//
// Owns nothing. Reads and drives the controller (MusicController::instance() when made from
// QML), which must outlive it. UI thread.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class MusicController;

class MiniPlayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The position over the duration, 0..1; 0 while the duration is 0.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged FINAL)

public:
    // A fling must be faster than this (logical px/s) to change songs.
    static constexpr double kFlingSpeed = 250;

    enum class Fling { None, Next, Previous };

    // What a horizontal drag ending at `velocity` does (px/s, negative towards the left): left
    // faster than kFlingSpeed goes to the next song when there is one, right faster goes back.
    static Fling flingOf(double velocity, bool hasNext);

    explicit MiniPlayerState(QObject* parent = nullptr);
    explicit MiniPlayerState(MusicController& controller, QObject* parent = nullptr);

    double progress() const;

    // A horizontal drag ended at that velocity.
    Q_INVOKABLE void fling(double velocity);
    // The tap on the strip: the music player screen opens.
    Q_INVOKABLE void open();
    // The strip was swiped down: music stops, and the saved session is forgotten.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void progressChanged();

private:
    MusicController& m_controller;
};
