/*
 * Implements the screen timers with QTimer and their clock with one QElapsedTimer. The shared
 * factory is built on the first call of system(), and now() counts from that moment, so its values
 * serve for differences, not as a time of day.
 */
#include "app/shell/screen_timer.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

class QtScreenTimer final : public ScreenTimer {
public:
    QtScreenTimer(bool repeating, std::function<void()> callback) {
        m_timer.setSingleShot(!repeating);
        m_timer.setTimerType(Qt::PreciseTimer);
        // The connection owns the callback and ends with m_timer, so destroying the timer while
        // the callback runs would free the function being executed.
        QObject::connect(&m_timer, &QTimer::timeout,
                         [callback = std::move(callback)] { callback(); });
    }
    void start(std::chrono::milliseconds interval) override { m_timer.start(interval); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class QtScreenTimers final : public ScreenTimers {
public:
    QtScreenTimers() { m_clock.start(); }
    std::unique_ptr<ScreenTimer> create(bool repeating, std::function<void()> callback) override {
        return std::make_unique<QtScreenTimer>(repeating, std::move(callback));
    }
    std::chrono::milliseconds now() const override {
        return std::chrono::milliseconds(m_clock.elapsed());
    }

private:
    QElapsedTimer m_clock;
};

} // namespace

ScreenTimers& ScreenTimers::system() {
    static QtScreenTimers timers;
    return timers;
}
