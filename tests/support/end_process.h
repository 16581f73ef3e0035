#pragma once

// Ends a helper process the tests started (a daemon, a recorder): asks it to stop, and kills it
// when it does not within a few seconds, so a stuck helper never outlives its test.

#include <QProcess>

namespace testing_support {

inline void endProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace testing_support
