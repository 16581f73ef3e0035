#include "app/music/timer_wait.h"

#include "app/shell/screen_timer.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <utility>

namespace {

struct Fired {
    bool done = false;
    std::coroutine_handle<> waiter;
};

// Suspends until the timer has fired.
struct FiredAwaiter {
    std::shared_ptr<Fired> fired;
    bool await_ready() const noexcept { return fired->done; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { fired->waiter = waiter; }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<void> waitFor(ScreenTimers& timers, std::chrono::milliseconds interval) {
    auto fired = std::make_shared<Fired>();
    const std::unique_ptr<ScreenTimer> timer = timers.create(false, [fired] {
        fired->done = true;
        if (fired->waiter) {
            // Resumed from the event loop: the timer is destroyed outside its own callback.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [fired] {
                    if (auto waiter = std::exchange(fired->waiter, {})) {
                        waiter.resume();
                    }
                },
                Qt::QueuedConnection);
        }
    });
    timer->start(interval);
    co_await FiredAwaiter{fired};
}
