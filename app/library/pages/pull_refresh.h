#pragma once

// The pull-to-refresh count of a screen state: each pull runs the state's load, and the state's
// `refreshing` holds while any pull runs (pulls may overlap). A load that fails still ends its
// pull. A member of the state it serves; the state's AliveGuard token is handed in, so a pull
// that ends after the state died touches nothing. UI thread.

#include "app/async/alive_guard.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

class PullRefresh {
public:
    bool active() const { return m_running > 0; }

    // Runs load() as a detached task named `what`; changed() runs when the count goes up and
    // again when this pull has ended.
    void start(std::function<QCoro::Task<void>()> load, std::function<void()> changed,
               async::AliveToken alive, const QString& what);

private:
    int m_running = 0;
};
