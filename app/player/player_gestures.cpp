/*
 * Interprets pointer events in three steps: scaleStart records the starting values, scaleUpdate
 * works out new ones from the movement, and scaleEnd sends a pending seek and clears the drag. A
 * one-pointer drag has no effect until decide has picked its mode, which then holds until the
 * gesture ends. Brightness, volume and the controls are reached through hooks that may be empty,
 * while seeks and rate changes run as detached coroutines on the player. Taps wait on a timer that
 * a double tap cancels, and a long press keeps the earlier rate so that its release can restore
 * it.
 */
#include "app/player/player_gestures.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/player/format_playback_time.h"
#include "app/player/player_controls_state.h"
#include "app/player/player_prefs.h"
#include "app/player/seek_preview_controller.h"
#include "app/shell/screen_timer.h"

#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <cmath>

using std::chrono::milliseconds;

PlayerGestures::PlayerGestures(AbstractMediaPlayer& player, PlayerControlsState& controls,
                               SeekPreviewController* previews, ScreenTimers& timers, Hooks hooks,
                               milliseconds doubleTapInterval, QObject* parent)
    : QObject(parent), m_player(player), m_controls(controls), m_previews(previews),
      m_hooks(std::move(hooks)), m_doubleTapInterval(doubleTapInterval) {
    m_indicatorTimer = timers.create(false, [this] {
        m_indicator = Indicator::None;
        Q_EMIT changed();
    });
    m_tapTimer = timers.create(false, [this] {
        if (m_hooks.toggleControls) {
            m_hooks.toggleControls();
        }
    });
}

// Defined here because the header only forward-declares ScreenTimer, and destroying a unique_ptr
// needs the complete type.
PlayerGestures::~PlayerGestures() = default;

// ---- the pointer gesture ----

void PlayerGestures::scaleStart(double x, double y) {
    if (m_closed) {
        return;
    }
    // Later updates compute from these starting values rather than from the previous update, so
    // rounding and clamping do not add up during a drag. The position is fixed here too, so
    // playback that continues during the drag does not move the seek target.
    m_zoomAtStart = m_zoom;
    m_dragStart = QPointF(x, y);
    m_lastFocal = QPointF(x, y);
    m_dragMode.reset();
    m_brightnessAtStart = m_brightness;
    m_volumeAtStart = m_volume;
    m_positionAtStart = m_player.state().position;
}

void PlayerGestures::scaleUpdate(int pointers, double x, double y, double scale, double width,
                                 double height) {
    // Width and height are divisors below; the negated comparison rejects NaN as well as zero and
    // negative sizes.
    if (m_closed || !(width > 0) || !(height > 0)) {
        return;
    }
    const QPointF focal(x, y);
    const QSizeF size(width, height);
    if (pointers >= 2) {
        // Reports the pinch once, although updates keep coming; scaleEnd clears the flag.
        if (!m_pinching) {
            m_pinching = true;
            if (m_hooks.gestureStarted) {
                m_hooks.gestureStarted();
            }
        }
        // The scale counts from the start of the gesture: a zoom of 2.0 at the start with scale
        // 1.5 gives 3.0, and with scale 3 it stops at 4.0. The zoom must be set before the pan,
        // because clampPan takes its limits from m_zoom.
        m_zoom = std::clamp(m_zoomAtStart * scale, 1.0, kMaxZoom);
        m_pan = clampPan(m_pan + (focal - m_lastFocal), size);
        m_lastFocal = focal;
        Q_EMIT changed();
        return;
    }
    m_lastFocal = focal;
    if (!m_dragStart) {
        return;
    }
    const double dx = x - m_dragStart->x();
    const double dy = y - m_dragStart->y();
    if (!m_dragMode) {
        decide(dx, dy, width);
        if (!m_dragMode) {
            return;
        }
        if (m_hooks.gestureStarted) {
            m_hooks.gestureStarted();
        }
    }
    switch (*m_dragMode) {
    case DragMode::Seek: {
        const qint64 duration = m_player.state().duration.count();
        // Dragging across the full width moves by a tenth of the duration, but by at least two
        // minutes. In a one-hour video the span is 360 s, so a quarter of the width moves 90 s; in
        // a ten-minute video a tenth would be 60 s, so 120 s is used.
        const qint64 span = std::max<qint64>(duration / 10, kMinimumSeekSpan.count());
        const double target =
            static_cast<double>(m_positionAtStart.count()) + dx / width * static_cast<double>(span);
        m_seekTarget = milliseconds(std::clamp<qint64>(std::llround(target), 0, duration));
        Q_EMIT changed();
        // Only the preview follows the drag; the player itself is not moved until scaleEnd.
        if (m_previews) {
            m_previews->request(*m_seekTarget);
        }
        break;
    }
    case DragMode::Brightness:
        // y grows downwards, so an upward drag has a negative dy and raises the value: from 0.5,
        // moving up a quarter of the height gives 0.75.
        m_brightness = std::clamp(m_brightnessAtStart - dy / height, 0.0, 1.0);
        if (m_hooks.setBrightness) {
            m_hooks.setBrightness(m_brightness);
        }
        showIndicator(Indicator::Brightness, m_brightness);
        break;
    case DragMode::Volume:
        m_volume = std::clamp(m_volumeAtStart - dy / height, 0.0, 1.0);
        if (m_hooks.setVolume) {
            m_hooks.setVolume(m_volume);
        }
        showIndicator(Indicator::Volume, m_volume);
        break;
    }
}

void PlayerGestures::decide(double dx, double dy, double width) {
    // An exact diagonal counts as vertical. Only the larger axis is measured against the distance,
    // so a move of 11 by 3 stays undecided and one of 12 by 3 is horizontal.
    const bool horizontal = std::abs(dx) > std::abs(dy);
    if ((horizontal ? std::abs(dx) : std::abs(dy)) < kDecisionDistance) {
        return;
    }
    if (horizontal) {
        // A live stream has no duration to seek in; the next update decides again.
        if (PlayerPrefs::gSeek && m_player.state().duration.count() > 0) {
            m_dragMode = DragMode::Seek;
        }
        return;
    }
    if (PlayerPrefs::gSwipe) {
        // The middle itself belongs to the volume half.
        m_dragMode = m_dragStart->x() < width / 2 ? DragMode::Brightness : DragMode::Volume;
    }
}

void PlayerGestures::scaleEnd() {
    if (m_closed) {
        return;
    }
    if (m_dragMode == DragMode::Seek && m_seekTarget) {
        // Copied before the reset, which hides the seek indicator without waiting for the player.
        const milliseconds target = *m_seekTarget;
        m_seekTarget.reset();
        Q_EMIT changed();
        // The player and target are passed as parameters because the coroutine frame keeps those,
        // whereas captures would live in the temporary lambda and be gone after the first
        // suspension.
        async::detach(
            [](AbstractMediaPlayer& player, milliseconds to) -> QCoro::Task<void> {
                try {
                    co_await player.seek(to);
                } catch (const std::exception&) {
                    // The position stays; the next drag starts from there.
                }
            }(m_player, target),
            QStringLiteral("gesture seek"));
    }
    m_dragStart.reset();
    m_dragMode.reset();
    m_pinching = false;
    // Called for undecided drags too, so it can come without a gestureStarted before it.
    if (m_hooks.gestureEnded) {
        m_hooks.gestureEnded(m_lastFocal);
    }
}

QPointF PlayerGestures::clampPan(QPointF offset, QSizeF size) const {
    // The picture extends beyond the layer by half of its extra size on each side: a width of 1000
    // at zoom 2 allows 500 either way, and zoom 1 allows none.
    const double limitX = size.width() * (m_zoom - 1) / 2;
    const double limitY = size.height() * (m_zoom - 1) / 2;
    return QPointF(std::clamp(offset.x(), -limitX, limitX),
                   std::clamp(offset.y(), -limitY, limitY));
}

// ---- taps and holds ----

void PlayerGestures::tap() {
    // A long press ends with a release that some input stacks also report as a tap.
    if (m_closed || m_longPressed) {
        return;
    }
    m_tapTimer->start(m_doubleTapInterval);
}

bool PlayerGestures::tapPending() const {
    return m_tapTimer->isActive();
}

void PlayerGestures::doubleTapDown(double x, double y) {
    m_doubleTapAt = QPointF(x, y);
}

void PlayerGestures::doubleTap(double width) {
    // The first tap of the pair shows or hides nothing.
    m_tapTimer->stop();
    if (m_closed || !m_doubleTapAt) {
        return;
    }
    const double x = m_doubleTapAt->x();
    // Used up here, so another double tap without a new doubleTapDown does nothing.
    m_doubleTapAt.reset();
    const milliseconds step = std::chrono::seconds(PlayerPrefs::tapSec);
    // With a width of 900, x below 300 seeks back and x above 600 seeks forward; 300 and 600
    // themselves belong to the middle. With gTap off, the whole width resets the zoom.
    if (PlayerPrefs::gTap && x < width / 3) {
        m_controls.seekBy(-step);
        if (m_hooks.showControlsBriefly) {
            m_hooks.showControlsBriefly();
        }
        return;
    }
    if (PlayerPrefs::gTap && x > 2 * width / 3) {
        m_controls.seekBy(step);
        if (m_hooks.showControlsBriefly) {
            m_hooks.showControlsBriefly();
        }
        return;
    }
    if (m_zoom != 1.0 || !m_pan.isNull()) {
        m_zoom = 1.0;
        m_pan = QPointF();
        Q_EMIT changed();
    }
}

void PlayerGestures::longPressStart() {
    // Set before the checks, so the tap reported at release is ignored even when no hold starts.
    m_longPressed = true;
    // A rate already saved means a hold is running; saving again could store the hold speed as the
    // rate to go back to.
    if (m_closed || !PlayerPrefs::gHold || m_holdSavedRate || !m_player.state().playing) {
        return;
    }
    m_holdSavedRate = m_player.state().rate;
    Q_EMIT changed();
    async::detach(
        [](AbstractMediaPlayer& player, double rate) -> QCoro::Task<void> {
            try {
                co_await player.setRate(rate);
            } catch (const std::exception&) {
                // The player keeps its rate; the release sets the saved one again anyway.
            }
        }(m_player, PlayerPrefs::holdSpeed),
        QStringLiteral("hold rate"));
}

void PlayerGestures::longPressEnd() {
    if (m_longPressed) {
        // The release's own reports come within this turn of the event loop.
        QTimer::singleShot(0, this, [this] { m_longPressed = false; });
    }
    if (!m_holdSavedRate) {
        return;
    }
    const double saved = *m_holdSavedRate;
    m_holdSavedRate.reset();
    // Set before the signal, so holdsRate stays true for listeners while the saved rate is being
    // restored.
    m_restoringRate = true;
    Q_EMIT changed();
    // Rate reports that arrive until the player has the saved rate back are the hold's.
    async::detach(
        [](PlayerGestures* self, async::AliveToken alive, double rate) -> QCoro::Task<void> {
            try {
                co_await self->m_player.setRate(rate);
            } catch (const std::exception&) {
            }
            // This object may be gone after the await. A failed setRate reaches this point too, so
            // the flag does not stay set.
            if (alive.alive()) {
                self->m_restoringRate = false;
            }
        }(this, m_alive.token(), saved),
        QStringLiteral("hold rate"));
}

// ---- indicators ----

void PlayerGestures::showIndicator(Indicator kind, double value) {
    // Brightness and volume share one indicator and one timer, so a change of either replaces what
    // the other showed.
    m_indicatorTimer->stop();
    m_indicator = kind;
    m_indicatorValue = value;
    Q_EMIT changed();
    m_indicatorTimer->start(kIndicatorTime);
}

QString PlayerGestures::indicatorIcon() const {
    switch (m_indicator) {
    case Indicator::Brightness:
        return m_indicatorValue >= 0.5 ? QStringLiteral("brightness_high")
                                       : QStringLiteral("brightness_low");
    case Indicator::Volume:
        return m_indicatorValue > 0 ? QStringLiteral("volume_up") : QStringLiteral("volume_off");
    case Indicator::None:
        break;
    }
    return QString();
}

QString PlayerGestures::seekTargetText() const {
    return m_seekTarget ? formatPlaybackTime(*m_seekTarget) : QString();
}

QString PlayerGestures::seekChangeText() const {
    if (!m_seekTarget) {
        return QString();
    }
    const milliseconds change = *m_seekTarget - m_positionAtStart;
    // The sign is added by hand and the formatter gets the absolute value; no change shows as "+".
    return (change.count() < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
           formatPlaybackTime(change.count() < 0 ? -change : change);
}

QString PlayerGestures::holdText() const {
    return AppStrings::current().speedTimes(formatSpeed(PlayerPrefs::holdSpeed));
}

QString PlayerGestures::formatSpeed(double speed) {
    // The bound keeps the cast within the range of qint64; infinity equals its own floor but fails
    // the bound and is formatted as a floating-point number below.
    if (speed == std::floor(speed) && std::abs(speed) < 1e15) {
        return QString::number(static_cast<qint64>(speed));
    }
    return QString::number(speed, 'g', QLocale::FloatingPointShortest);
}

void PlayerGestures::close() {
    // Keeps the timers stopped: tap and scaleUpdate, which lead to their starts, return early once
    // this is set.
    m_closed = true;
    m_indicatorTimer->stop();
    m_tapTimer->stop();
}
