#pragma once

// Waiting for several running tasks at once (QCoro 0.8 has no when-all).
//
// QCoro tasks start at once, so the tasks handed in are already running side by side; whenAll()
// only collects them. It finishes when the last of them has finished, never earlier, so nothing
// the tasks use may be torn down while one of them is still running.
//
// Failure: when one or more tasks threw, the returned task rethrows the first failure in input
// order, and only after every task has finished; the values of the others are dropped.
//
// Thread affinity: the thread whose event loop runs the tasks (all of them, and the awaiting
// coroutine, must run on that one thread). The returned task takes ownership of the tasks; if it
// is dropped unawaited, the tasks still run to completion and free themselves.
//
// There is no timeout: one task that never finishes keeps the returned task from finishing.

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <exception>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace async {

// The values of all tasks, in input order. An empty list completes at once (the returned task is
// ready before it is awaited).
template <class T>
[[nodiscard]] QCoro::Task<std::vector<T>> whenAll(std::vector<QCoro::Task<T>> tasks) {
    std::vector<std::optional<T>> values;
    values.reserve(tasks.size());
    std::exception_ptr firstFailure;
    for (auto& task : tasks) {
        try {
            values.emplace_back(co_await task);
        } catch (...) {
            if (!firstFailure) {
                firstFailure = std::current_exception();
            }
            values.emplace_back();
        }
    }
    if (firstFailure) {
        std::rethrow_exception(firstFailure);
    }
    std::vector<T> results;
    results.reserve(values.size());
    for (auto& value : values) {
        results.push_back(std::move(*value));
    }
    co_return results;
}

// As above, for tasks without a value.
[[nodiscard]] QCoro::Task<void> whenAll(std::vector<QCoro::Task<void>> tasks);

namespace detail {
// A task's value in a tuple: void becomes std::monostate.
template <class T> using ValueOf = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T> struct Outcome {
    std::optional<ValueOf<T>> value;
    std::exception_ptr error;
};

// Awaits one task and stores how it ended; never throws.
template <class T> QCoro::Task<void> settle(QCoro::Task<T> task, Outcome<T>& outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome.value.emplace();
        } else {
            outcome.value.emplace(co_await task);
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
}

template <class... Ts, std::size_t... I>
QCoro::Task<std::tuple<ValueOf<Ts>...>> whenAllOf(std::index_sequence<I...>,
                                                  QCoro::Task<Ts>... tasks) {
    // Lives in this frame, which outlasts every settle() below because they are all awaited.
    std::tuple<Outcome<Ts>...> outcomes;
    std::vector<QCoro::Task<void>> settling;
    settling.reserve(sizeof...(Ts));
    (settling.push_back(settle(std::move(tasks), std::get<I>(outcomes))), ...);
    co_await whenAll(std::move(settling));

    std::exception_ptr firstFailure;
    ((firstFailure = firstFailure ? firstFailure : std::get<I>(outcomes).error), ...);
    if (firstFailure) {
        std::rethrow_exception(firstFailure);
    }
    co_return std::tuple<ValueOf<Ts>...>(std::move(*std::get<I>(outcomes).value)...);
}
} // namespace detail

// Tasks of different types: a tuple of their values in argument order (std::monostate for a
// void task), with the same failure rule as the list form.
template <class... Ts>
requires(sizeof...(Ts) > 0) [[nodiscard]] QCoro::Task<std::tuple<detail::ValueOf<Ts>...>> whenAll(
    QCoro::Task<Ts>... tasks) {
    return detail::whenAllOf(std::index_sequence_for<Ts...>{}, std::move(tasks)...);
}

} // namespace async
