/*
 * Feeds property changes and mouse events into motion_ and drag_ and reports back through signals.
 * A setter that affects the bars wakes the ticker through inputsChanged, and tick turns it off
 * once motion_ asks for no more. A press only notes its place; the moves and the release decide
 * between tap and drag, and raise turns each outcome of drag_ into a signal.
 */
#include "app/music/deck/music_deck_state.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include <cmath>

MusicDeckState::MusicDeckState(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    // Starts the motion with the empty id's pattern, so the first real song glides in rather than
    // jumps.
    motion_.setSongId(QString());
}

void MusicDeckState::setSongId(const QString& songId) {
    if (songId == motion_.songId()) {
        return;
    }
    motion_.setSongId(songId);
    Q_EMIT songIdChanged();
    inputsChanged();
}

void MusicDeckState::setPlaying(bool playing) {
    if (playing == playing_) {
        return;
    }
    playing_ = playing;
    Q_EMIT playingChanged();
    inputsChanged();
}

void MusicDeckState::setSpin(double spin) {
    if (spin == spin_) {
        return;
    }
    spin_ = spin;
    Q_EMIT spinChanged();
    // The turn ripples the pattern, so a turning record keeps the ticker going.
    inputsChanged();
}

QVariant MusicDeckState::spectrum() const {
    return spectrum_ ? QVariant::fromValue(*spectrum_) : QVariant();
}

void MusicDeckState::setSpectrum(const QVariant& spectrum) {
    // The type must match exactly, since the cast reads the variant's raw data; the spectrum is
    // copied.
    if (spectrum.metaType() == QMetaType::fromType<AudioSpectrum>()) {
        spectrum_ = *static_cast<const AudioSpectrum*>(spectrum.constData());
    } else {
        spectrum_.reset();
    }
    Q_EMIT spectrumChanged();
    inputsChanged();
}

void MusicDeckState::setPosition(const QJSValue& position) {
    position_ = position;
    Q_EMIT positionChanged();
}

void MusicDeckState::setCanSeek(bool canSeek) {
    if (canSeek == canSeek_) {
        return;
    }
    canSeek_ = canSeek;
    Q_EMIT canSeekChanged();
}

void MusicDeckState::inputsChanged() {
    setTicking(true);
}

void MusicDeckState::setTicking(bool ticking) {
    if (ticking == ticking_) {
        return;
    }
    ticking_ = ticking;
    Q_EMIT tickingChanged();
}

std::chrono::microseconds MusicDeckState::positionNow() {
    if (!position_.isCallable()) {
        return std::chrono::microseconds(0);
    }
    // A result that is no number becomes NaN and counts as 0; 12.5 ms gives 12500 microseconds.
    const double ms = position_.call().toNumber();
    return std::isfinite(ms) ? std::chrono::microseconds(std::llround(ms * 1000.0))
                             : std::chrono::microseconds(0);
}

void MusicDeckState::tick(double secondsSinceLast) {
    // NaN would pass through the clamp in motion_ and stay in the bars, so it becomes 0 here.
    const bool keepGoing = motion_.tick(
        std::chrono::duration<double>(std::isfinite(secondsSinceLast) ? secondsSinceLast : 0.0),
        {.playing = playing_,
         .spectrum = spectrum_ ? &*spectrum_ : nullptr,
         .position = [this] { return positionNow(); },
         .spin = spin_});
    ++frame_;
    Q_EMIT frameChanged();
    // Stops after frameChanged, so the last movement is still announced for painting.
    if (!keepGoing) {
        setTicking(false);
    }
}

void MusicDeckState::raise(MusicRingDrag::Outcome outcome) {
    using Kind = MusicRingDrag::Outcome::Kind;
    switch (outcome.kind) {
    case Kind::None:
        break;
    case Kind::TogglePlay:
        Q_EMIT togglePlay();
        break;
    case Kind::Scrub:
        Q_EMIT scrub(outcome.fraction);
        break;
    case Kind::Seek:
        Q_EMIT seek(outcome.fraction);
        break;
    case Kind::ScrubEnd:
        Q_EMIT scrubEnd();
        break;
    }
}

void MusicDeckState::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = event->position();
    dragStarted_ = false;
    event->accept();
}

void MusicDeckState::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_) {
        return;
    }
    const QSizeF box = size();
    if (!dragStarted_) {
        const QPointF moved = event->position() - *pressedAt_;
        // With a threshold of 10, a move by 6 and 3 can still end as a tap, while 6 and 4 starts a
        // drag.
        if (moved.manhattanLength() < QGuiApplication::styleHints()->startDragDistance()) {
            return;
        }
        dragStarted_ = true;
        // Keeps a parent such as a Flickable from taking the mouse over during the drag. The drag
        // starts from the press point, and the current point follows in the same event.
        setKeepMouseGrab(true);
        raise(drag_.start(*pressedAt_, box, canSeek_));
        Q_EMIT draggingChanged();
    }
    raise(drag_.update(event->position(), box));
}

void MusicDeckState::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressedAt_) {
        return;
    }
    if (dragStarted_) {
        raise(drag_.end());
        Q_EMIT draggingChanged();
    } else {
        raise(drag_.tap(event->position(), size(), canSeek_));
    }
    pressedAt_.reset();
    dragStarted_ = false;
    setKeepMouseGrab(false);
}

// Losing the grab cancels a running drag instead of ending it. After a release dragStarted_ is
// already false, so an ungrab then cancels nothing.
void MusicDeckState::mouseUngrabEvent() {
    if (dragStarted_) {
        raise(drag_.cancel());
        Q_EMIT draggingChanged();
    }
    pressedAt_.reset();
    dragStarted_ = false;
    setKeepMouseGrab(false);
}
