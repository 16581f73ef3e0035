#pragma once

// Full screen of the player screen: the flag the view draws from, and on the desktop the
// window's own full screen, after which the keys go back to the screen (the window changed under
// them). Closing stops every change; leaving the window's full screen when the player is given
// back is a separate step, as the window outlives the screen. UI thread.

#include "app/async/alive_guard.h"

#include <qcoro/qcorotask.h>

#include <QObject>

struct PlayerScreenServices;

class ScreenFullscreen : public QObject {
    Q_OBJECT

public:
    // The services must outlive the object.
    explicit ScreenFullscreen(const PlayerScreenServices& services, QObject* parent = nullptr);

    bool on() const { return m_on; }
    // Takes the flag, then on the desktop asks the window for it; a failed request is logged
    // and the flag stays. Nothing once closed.
    QCoro::Task<void> set(bool on);
    void close() { m_closed = true; }
    // Asks the desktop's window to leave full screen (the screen is going away).
    void leaveWindowFullscreen();

Q_SIGNALS:
    void changed();
    // The window changed under the keys: the view hands the focus back after its frame.
    void reclaimKeysRequested();

private:
    const PlayerScreenServices& m_services;
    bool m_on = false;
    bool m_closed = false;
    async::AliveGuard m_alive; // last: dies first
};
