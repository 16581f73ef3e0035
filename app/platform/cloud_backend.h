#pragma once

// The cloud back end's client as far as start-up needs it.
//
// The back end comes up only where its configuration has already created its default app. This
// build ships no such configuration, so initialisation always fails with CloudUnavailable and the
// account, cloud backup and crash-report features stay unavailable. UI thread.

#include <qcoro/qcorotask.h>

#include <stdexcept>

struct CloudUnavailable : std::runtime_error {
    CloudUnavailable() : std::runtime_error("the cloud back end has no configuration") {}
};

class CloudBackend {
public:
    // Initialises the back end's default app without options of its own. Throws CloudUnavailable.
    static QCoro::Task<void> initializeApp();
};
