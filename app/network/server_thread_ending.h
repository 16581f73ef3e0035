#pragma once

// The end of an HTTP server's thread, awaited on the UI thread without blocking it. The thread
// type offers whenEnded(callback), quit(), ended() and wait(), as our servers' threads do.

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <utility>

namespace server_thread_ending {

struct Ending {
    bool done = false;
    std::coroutine_handle<> waiter;
};

struct EndingAwaiter {
    Ending* ending;
    bool await_ready() const noexcept { return ending->done; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { ending->waiter = waiter; }
    void await_resume() const noexcept {}
};

} // namespace server_thread_ending

template <typename Thread>
QCoro::Task<void> untilServerThreadEnded(std::shared_ptr<Thread> thread) {
    using server_thread_ending::Ending;
    auto ending = std::make_shared<Ending>();
    thread->whenEnded([ending] {
        ending->done = true;
        if (auto waiter = std::exchange(ending->waiter, {})) {
            // Resumed from the event loop, not from inside the thread object's own call: the
            // resumed frame may free the thread object.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    });
    thread->quit();
    if (!thread->ended()) {
        co_await server_thread_ending::EndingAwaiter{ending.get()};
    }
    // run() has returned; this only waits for Qt's own end of the thread.
    thread->wait();
}
