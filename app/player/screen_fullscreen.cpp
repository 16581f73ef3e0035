/*
 * Keeps the full screen flag and, on the desktop, passes it on to the window.
 */
#include "app/player/screen_fullscreen.h"

#include "app/player/player_log.h"
#include "app/player/player_requests.h"
#include "app/player/player_screen_services.h"

#include <exception>

ScreenFullscreen::ScreenFullscreen(const PlayerScreenServices& services, QObject* parent)
    : QObject(parent), m_services(services) {}

QCoro::Task<void> ScreenFullscreen::set(bool on) {
    const async::AliveToken alive = m_alive.token();
    if (m_closed) {
        co_return;
    }
    // Set and signalled before the request, so the view changes without waiting for the window.
    m_on = on;
    Q_EMIT changed();
    if (!m_services.desktop) {
        co_return;
    }
    try {
        co_await m_services.setFullscreen(on);
    } catch (const std::exception& error) {
        qCDebug(lcPlayerScreen) << "full screen request failed:" << error.what();
    }
    // Reached after a failed request too. The screen may have closed during the wait, and then
    // nobody should take the focus.
    if (alive.alive() && !m_closed) {
        Q_EMIT reclaimKeysRequested();
    }
}

// Does not look at m_closed, so it still works after close().
void ScreenFullscreen::leaveWindowFullscreen() {
    if (m_services.desktop) {
        // Not a member task: the screen is going away while this runs.
        player_requests::fireAndForget(m_services.setFullscreen(false), "leave full screen");
    }
}
