#pragma once

// A monotonic clock that moves only when a test advances it. Test thread only.

#include <QObject>

#include <chrono>
#include <functional>

namespace testing_support {

class FakeClock : public QObject {
    Q_OBJECT

public:
    std::chrono::milliseconds now() const { return m_now; }
    // A clock function for code that takes one (it reads this clock while the clock lives).
    std::function<std::chrono::milliseconds()> source() const {
        return [this] { return m_now; };
    }
    void advance(std::chrono::milliseconds step) {
        m_now += step;
        Q_EMIT advanced(step);
    }

Q_SIGNALS:
    void advanced(std::chrono::milliseconds step);

private:
    std::chrono::milliseconds m_now{0};
};

} // namespace testing_support
