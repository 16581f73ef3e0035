#pragma once

// One result, many awaiters: a running task whose outcome several callers wait for, e.g. a scan
// that a second caller joins while it runs, or one thumbnail request per key in flight.

#include <qcoro/qcorotask.h>

#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace async {

namespace detail {
template <class T> class SharedResultState {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    // Suspends an awaiter until the result is there.
    class Ready {
    public:
        explicit Ready(SharedResultState& state) : state_(state) {}
        bool await_ready() const noexcept { return state_.ready; }
        void await_suspend(std::coroutine_handle<> waiter) { state_.waiters_.push_back(waiter); }
        void await_resume() const noexcept {}

    private:
        SharedResultState& state_;
    };

    // Stores nothing more after this; wakes every awaiter, one after another.
    void finish() noexcept {
        ready = true;
        // Awaiters resumed here may start new awaits (they find the result ready) or drop the
        // last SharedResult copy (the running task holds the state), so iterate over a copy.
        auto waiters = std::exchange(waiters_, {});
        for (auto waiter : waiters) {
            waiter.resume();
        }
    }

    bool ready = false;
    std::optional<Value> value;
    std::exception_ptr error;

private:
    std::vector<std::coroutine_handle<>> waiters_;
};

// The factory lives in this frame until its task has finished, so a lambda coroutine's captures
// stay valid across its waits.
template <class T, class F>
QCoro::Task<void> settleSharedFrom(std::shared_ptr<SharedResultState<T>> state, F factory) {
    try {
        auto task = factory();
        if constexpr (std::is_void_v<T>) {
            co_await task;
            state->value.emplace();
        } else {
            state->value.emplace(co_await task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->finish();
}

// A task that is already running settles the same way, through a factory that hands it over.
template <class T>
QCoro::Task<void> settleShared(std::shared_ptr<SharedResultState<T>> state, QCoro::Task<T> task) {
    return settleSharedFrom<T>(std::move(state),
                               [task = std::move(task)]() mutable { return std::move(task); });
}
} // namespace detail

// The shared outcome of one task. Every get() receives the same value (a copy each) or the same
// exception, whether it was awaited before or after the task finished.
//
// Owns: a reference to the shared state (result and awaiters); copies are cheap and share it,
// so a map of in-flight results keyed by request works. The running task keeps the state alive
// on its own: dropping every copy neither cancels nor leaks it (it frees itself when done).
//
// Thread affinity: not thread-safe. Create, copy, await and destroy it on one thread: the thread
// whose event loop runs the task. A task that never finishes leaves its awaiters suspended.
template <class T> class SharedResult {
public:
    // An empty result: isReady() is false and get() fails with std::logic_error. For containers.
    SharedResult() = default;

    // Shares the outcome of a task that is already running.
    explicit SharedResult(QCoro::Task<T>&& task)
        : state_(std::make_shared<detail::SharedResultState<T>>()) {
        detail::settleShared<T>(state_, std::move(task));
    }

    // Starts `factory()` at once and shares the outcome of the task it returns. A factory that
    // throws instead of returning a task gives that exception to every awaiter.
    template <class F>
    requires(
        !std::same_as<std::remove_cvref_t<F>, SharedResult> &&
        std::same_as<std::invoke_result_t<F&>, QCoro::Task<T>>) explicit SharedResult(F factory)
        : state_(std::make_shared<detail::SharedResultState<T>>()) {
        detail::settleSharedFrom<T>(state_, std::move(factory));
    }

    // Waits for the outcome: a copy of the value, or a rethrow of the task's exception. Ready at
    // once when the task has finished. The returned task keeps the state alive by itself.
    [[nodiscard]] QCoro::Task<T> get() const { return await(state_); }

    // True once the task has finished (with a value or an exception).
    bool isReady() const { return state_ && state_->ready; }

    // False only for a default-constructed result.
    bool isValid() const { return state_ != nullptr; }

private:
    static QCoro::Task<T> await(std::shared_ptr<detail::SharedResultState<T>> state) {
        if (!state) {
            throw std::logic_error("awaited an empty SharedResult");
        }
        typename detail::SharedResultState<T>::Ready ready(*state);
        co_await ready;
        if (state->error) {
            std::rethrow_exception(state->error);
        }
        if constexpr (!std::is_void_v<T>) {
            // An explicit copy: QCoro 0.8's return_value(U&&) moves from a non-const lvalue,
            // which would hand the value to the first awaiter and leave the others empty.
            co_return T(*state->value);
        }
    }

    std::shared_ptr<detail::SharedResultState<T>> state_;
};

} // namespace async
