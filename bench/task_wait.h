#pragma once

// Running a task to its end on this thread's event loop in a benchmark: a failure is printed
// and gives no value, so a benchmark can say what did not come and go on. Header only.

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <exception>
#include <optional>

namespace bench {

// The task's value, or none when it failed.
template <class T> std::optional<T> wait(QCoro::Task<T> task) {
    std::optional<T> value;
    bool done = false;
    auto runner = [](QCoro::Task<T> inner, std::optional<T>& out,
                     bool& finished) -> QCoro::Task<void> {
        try {
            out.emplace(co_await inner);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "failed: %s\n", error.what());
        }
        finished = true;
    }(std::move(task), value, done);
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return value;
}

} // namespace bench
