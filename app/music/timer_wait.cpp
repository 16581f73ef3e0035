#include "app/music/timer_wait.h"

#include "app/shell/screen_timer.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace {

struct Fired {
    bool done = false;
    std::coroutine_handle<> waiter;
};

// Suspends until the timer has fired. Holds no ownership: GCC 12 may destroy a temporary inside
// a co_await expression twice, so the awaiter must be trivially destructible.
struct FiredAwaiter {
    Fired* fired;
    bool await_ready() const noexcept { return fired->done; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { fired->waiter = waiter; }
    void await_resume() const noexcept {}
};

// The callback is built outside the coroutine: GCC 12 destroys a capturing lambda that is a
// temporary inside a coroutine twice.
std::function<void()> resumeOnFire(std::shared_ptr<Fired> fired) {
    return [fired] {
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
    };
}

} // namespace

QCoro::Task<void> waitFor(ScreenTimers& timers, std::chrono::milliseconds interval) {
    auto fired = std::make_shared<Fired>();
    const std::unique_ptr<ScreenTimer> timer = timers.create(false, resumeOnFire(fired));
    timer->start(interval);
    co_await FiredAwaiter{fired.get()};
}
