#include "app/async/serial_queue.h"

namespace async {

SerialQueueClosed::SerialQueueClosed()
    : std::runtime_error("the queue was destroyed before this step could run") {}

namespace detail {

bool SerialQueueTurn::await_ready() noexcept {
    // Only a free queue with nobody waiting is taken at once; otherwise wait behind the others,
    // even while the turn is being handed over (first come, first served).
    if (!state_.busy && state_.waiters.empty() && !state_.closed) {
        state_.busy = true;
        granted_ = true;
        return true;
    }
    return false;
}

void SerialQueueTurn::await_suspend(std::coroutine_handle<> waiter) noexcept {
    waiter_ = waiter;
    state_.waiters.push_back(this);
}

void SerialQueueTurn::await_resume() const {
    if (!granted_) {
        throw SerialQueueClosed();
    }
}

void SerialQueueState::release(const std::shared_ptr<SerialQueueState>& state) noexcept {
    // Keeps the state alive while the loop below resumes steps that may drop the last reference.
    const std::shared_ptr<SerialQueueState> self = state;
    self->busy = false;
    if (self->handingOver) {
        // A step that finished inside the loop below: that loop hands the turn on.
        return;
    }
    self->handingOver = true;
    while (!self->busy && !self->waiters.empty()) {
        SerialQueueTurn* next = self->waiters.front();
        self->waiters.pop_front();
        if (!self->closed) {
            self->busy = true;
            next->granted_ = true;
        }
        // Runs the step up to its first wait (or to its end, which comes back here via release).
        next->waiter_.resume();
    }
    self->handingOver = false;
}

} // namespace detail

SerialQueue::SerialQueue() : state_(std::make_shared<detail::SerialQueueState>()) {}

SerialQueue::~SerialQueue() {
    // Waiters are failed by the running step's release: every waiter implies a running step, and
    // failing them here would run their callers' code inside the owner's destructor.
    state_->closed = true;
}

bool SerialQueue::isIdle() const {
    return !state_->busy && state_->waiters.empty();
}

} // namespace async
