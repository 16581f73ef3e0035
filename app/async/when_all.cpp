/*
 * Awaits void tasks in input order and holds the first exception back until all have finished.
 */
#include "app/async/when_all.h"

namespace async {

// Taken by value so the tasks live in this coroutine's frame across every wait.
QCoro::Task<void> whenAll(std::vector<QCoro::Task<void>> tasks) {
    std::exception_ptr firstFailure;
    for (auto& task : tasks) {
        try {
            co_await task;
        } catch (...) {
            if (!firstFailure) {
                firstFailure = std::current_exception();
            }
        }
    }
    if (firstFailure) {
        std::rethrow_exception(firstFailure);
    }
}

} // namespace async
