/*
 * Keeps the platform's picture-in-picture in step with the screen. start() must find support
 * before the other calls have an effect; it then sends the first settings and subscribes to mode
 * changes. enter() and leave() only send requests, and m_on changes in onMode() alone.
 */
#include "app/player/screen_pip.h"

#include "app/async/detach.h"
#include "app/player/pip_service.h"

ScreenPip::ScreenPip(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks)) {}

ScreenPip::~ScreenPip() {
    disconnect(m_modes);
}

QCoro::Task<void> ScreenPip::start() {
    const async::AliveToken alive = m_alive.token();
    const bool supported = co_await PipService::isSupported();
    // The screen may be closed or destroyed during the await, so the local token is checked before
    // a member is touched.
    if (!alive.alive() || m_closed) {
        co_return;
    }
    m_supported = supported;
    Q_EMIT changed();
    if (!supported) {
        co_return;
    }
    syncAutoEnter();
    syncAspect();
    m_modes =
        connect(&PipService::modeChanges(), &PipService::modeChanged, this, &ScreenPip::onMode);
}

void ScreenPip::syncAutoEnter() {
    if (m_supported && !m_closed) {
        PipService::setAutoEnterOnLeave(m_hooks.autoEnterWanted());
    }
}

void ScreenPip::syncAspect() {
    if (!m_supported || m_closed) {
        return;
    }
    const QSize size = m_hooks.videoSize();
    if (size.width() > 0 && size.height() > 0) {
        PipService::setAspectRatio(size.width(), size.height());
    }
}

void ScreenPip::enter() {
    if (!m_supported || m_closed) {
        return;
    }
    const QSize size = m_hooks.videoSize();
    // An unknown size of 0 by 0 becomes 16 by 9, while 1920 by 1080 passes unchanged.
    const int width = size.width() > 0 ? size.width() : 16;
    const int height = size.height() > 0 ? size.height() : 9;
    // The mode events report the outcome.
    async::detach(
        [](int w, int h) -> QCoro::Task<void> { co_await PipService::enter(w, h); }(width, height),
        QStringLiteral("picture-in-picture"));
}

void ScreenPip::leave() {
    if (m_on && !m_closed) {
        PipService::leave();
    }
}

void ScreenPip::close(bool ownsPlayer) {
    if (m_closed) {
        return;
    }
    m_closed = true;
    disconnect(m_modes);
    // A screen that no longer owns the player leaves automatic entry as it is, since the setting
    // may now serve the new owner.
    if (ownsPlayer && m_supported) {
        PipService::setAutoEnterOnLeave(false);
    }
    if (m_on) {
        // The window does not stay a floating picture of a screen that has gone.
        PipService::leave();
    }
}

void ScreenPip::onMode(bool pip) {
    if (m_closed || pip == m_on) {
        return;
    }
    m_on = pip;
    Q_EMIT changed();
}
