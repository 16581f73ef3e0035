#pragma once

// The dialogs open over the player screen (the file picker, the subtitle search): how many are
// open, so the screen leaves them the keys, and handing the keys back when each one ends. UI
// thread.

#include "app/async/alive_guard.h"

#include <qcoro/qcorotask.h>

#include <functional>

class ScreenDialogs {
public:
    // `reclaimKeys` runs after each dialog that ended without failing.
    explicit ScreenDialogs(std::function<void()> reclaimKeys);

    int openCount() const { return m_open; }
    // Runs the dialog's task, counted while it runs; a failure goes on to the caller.
    QCoro::Task<void> run(QCoro::Task<void> dialog);

private:
    std::function<void()> m_reclaimKeys;
    int m_open = 0;
    async::AliveGuard m_alive; // last: dies first
};
