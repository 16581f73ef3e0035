#pragma once

// Screen timers driven by a FakeClock: a timer fires when the clock is advanced past its
// deadline, in deadline order (a repeating one as often as its interval fits), so tests of
// screens never wait. Test thread only.

#include "app/shell/screen_timer.h"
#include "tests/support/fake_clock.h"

#include <QObject>

#include <chrono>
#include <list>
#include <memory>

namespace testing_support {

class FakeScreenTimers : public QObject, public ScreenTimers {
    Q_OBJECT

public:
    explicit FakeScreenTimers(FakeClock& clock);
    ~FakeScreenTimers() override;

    std::unique_ptr<ScreenTimer> create(bool repeating, std::function<void()> callback) override;
    std::chrono::milliseconds now() const override { return m_clock.now(); }

    // Timers that are running.
    int activeCount() const;

    struct Entry {
        bool repeating = false;
        bool active = false;
        bool alive = true;
        std::chrono::milliseconds interval{0};
        std::chrono::milliseconds deadline{0};
        quint64 order = 0;
        std::function<void()> callback;
    };

private:
    void fireDue();

    FakeClock& m_clock;
    std::list<std::shared_ptr<Entry>> m_entries;
    quint64 m_nextOrder = 0;
};

} // namespace testing_support
