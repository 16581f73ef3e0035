#pragma once

// Running asynchronous steps strictly one after another, e.g. a store's read-modify-write.

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <cstddef>
#include <deque>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace async {

// The failure of a step that never started because its queue was destroyed first.
class SerialQueueClosed : public std::runtime_error {
public:
    SerialQueueClosed();
};

namespace detail {
class SerialQueueState;

// Whether a step returns a task, and the value that run() hands back for it.
template <class R> struct StepTraits {
    static constexpr bool returnsTask = false;
    using Value = R;
};
template <class R> struct StepTraits<QCoro::Task<R>> {
    static constexpr bool returnsTask = true;
    using Value = R;
};
template <class F>
using StepValue = typename StepTraits<std::remove_cvref_t<std::invoke_result_t<F&>>>::Value;

// Suspends the awaiting coroutine until it holds the queue's turn.
class SerialQueueTurn {
public:
    explicit SerialQueueTurn(SerialQueueState& state) : state_(state) {}
    bool await_ready() noexcept;
    void await_suspend(std::coroutine_handle<> waiter) noexcept;
    // Throws SerialQueueClosed when the queue was destroyed before the turn came.
    void await_resume() const;

private:
    friend class SerialQueueState;
    SerialQueueState& state_;
    std::coroutine_handle<> waiter_;
    bool granted_ = false;
};

// The queue's state, shared by the queue object and every step that has been queued, so that a
// step finishing after the queue was destroyed still finds it.
class SerialQueueState {
public:
    // Hands the turn to the next waiter (or, once closed, fails every waiter). Resuming happens
    // in a loop rather than nested, so a long run of steps that finish at once uses no stack.
    static void release(const std::shared_ptr<SerialQueueState>& state) noexcept;

    bool busy = false;
    bool closed = false;
    bool handingOver = false;
    std::deque<SerialQueueTurn*> waiters;
};

// Holds the turn for one step and passes it on however the step ends.
class SerialQueueTurnHolder {
public:
    explicit SerialQueueTurnHolder(std::shared_ptr<SerialQueueState> state)
        : state_(std::move(state)) {}
    SerialQueueTurnHolder(const SerialQueueTurnHolder&) = delete;
    SerialQueueTurnHolder& operator=(const SerialQueueTurnHolder&) = delete;
    ~SerialQueueTurnHolder() { SerialQueueState::release(state_); }

private:
    std::shared_ptr<SerialQueueState> state_;
};

// The step is a parameter, so it lives in this frame until its task has finished: a lambda
// coroutine's captures stay valid across its waits.
template <class F>
QCoro::Task<StepValue<F>> runStep(std::shared_ptr<SerialQueueState> state, F step) {
    SerialQueueTurn turn(*state);
    co_await turn;
    SerialQueueTurnHolder holder(std::move(state));
    using Result = std::remove_cvref_t<std::invoke_result_t<F&>>;
    if constexpr (StepTraits<Result>::returnsTask) {
        auto task = step();
        co_return co_await task;
    } else if constexpr (std::is_void_v<Result>) {
        step();
    } else {
        co_return step();
    }
}
} // namespace detail

// A queue of asynchronous steps that run strictly one at a time, in the order run() was called.
// Each step starts only after the previous one has finished, whether it returned or threw.
//
// Owns: only the shared bookkeeping of whose turn it is; each queued step (and what it captured)
// is owned by the task run() returned for it.
//
// Thread affinity: not thread-safe. Create it, call run() and await the steps on one thread: the
// thread whose event loop runs the tasks. A step runs on that thread.
//
// There is no timeout: a step that never finishes holds the queue, and every step behind it
// waits forever. A step must not await another step of its own queue (it would wait for itself).
class SerialQueue {
public:
    SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Destroying an idle queue has no effect. Destroying it while steps are queued:
    // - the step that is running goes on, and its caller receives its value or failure;
    // - the steps still waiting never run: when the running step has finished, each of their
    //   callers fails with SerialQueueClosed (their step objects are destroyed unrun).
    // Nothing touches the destroyed queue object. Whatever the running step uses from the queue's
    // owner must outlive it (see AliveGuard).
    ~SerialQueue();

    // Queues `step` and returns a task with its result. `step()` returns a QCoro::Task<R>, which
    // is awaited, or a plain R (void included), computed when its turn comes; either way the
    // result is QCoro::Task<R>.
    //
    // Failure: an exception thrown by the step (or by the call `step()` itself) fails only this
    // task; the next step still runs. The step is kept alive until it has finished.
    // The task starts at once: on a free queue the step runs inside this call up to its first
    // wait. Dropping the task does not cancel the step (use detach() to keep its failure from
    // being lost).
    template <class F>
    requires std::is_invocable_v<F&>
    [[nodiscard]] QCoro::Task<detail::StepValue<F>> run(F step) {
        return detail::runStep(state_, std::move(step));
    }

    // True when no step is running or waiting.
    bool isIdle() const;

private:
    std::shared_ptr<detail::SerialQueueState> state_;
};

} // namespace async
