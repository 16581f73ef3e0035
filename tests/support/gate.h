#pragma once

// A point a fake's task waits at until the test opens it, so a test decides the order in which
// overlapping operations finish.

#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace testing_support {

class Gate : public QObject {
    Q_OBJECT

public:
    // Completes at once when the gate is open, else when it opens.
    QCoro::Task<void> wait() {
        ++m_waiting;
        while (!m_open) {
            co_await qCoro(this, &Gate::opened);
        }
        --m_waiting;
    }

    void open() {
        m_open = true;
        Q_EMIT opened();
    }

    bool isOpen() const { return m_open; }
    // Tasks waiting at the gate.
    int waiting() const { return m_waiting; }

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
    int m_waiting = 0;
};

} // namespace testing_support
