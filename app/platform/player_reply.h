#pragma once

// The awaitable answer to one player request. The player completes it when its answer arrives;
// the waiting coroutine always resumes from the event loop (a queued call), never from inside
// the player's own event handling, so a continuation may use or destroy the player freely.
// UI thread only. A reply is completed at most once (later completions are ignored).

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

template <typename T> class PlayerReply {
    struct Empty {};
    using Value = std::conditional_t<std::is_void_v<T>, Empty, T>;

    struct State {
        bool done = false;
        std::optional<Value> value;
        std::exception_ptr error;
        std::coroutine_handle<> continuation;
    };

public:
    PlayerReply() : m_state(std::make_shared<State>()) {}

    bool isDone() const { return m_state->done; }

    template <typename... V> void succeed(V&&... value) {
        if (!m_state->done) {
            m_state->value.emplace(Value{std::forward<V>(value)...});
            finish();
        }
    }
    void fail(std::exception_ptr error) {
        if (!m_state->done) {
            m_state->error = std::move(error);
            finish();
        }
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept {
            state->continuation = handle;
        }
        T await_resume() {
            if (state->error) {
                std::rethrow_exception(state->error);
            }
            if constexpr (!std::is_void_v<T>) {
                return std::move(*state->value);
            }
        }
    };

    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    void finish() {
        m_state->done = true;
        if (m_state->continuation) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [state = m_state] {
                    if (auto handle = std::exchange(state->continuation, {})) {
                        handle.resume();
                    }
                },
                Qt::QueuedConnection);
        }
    }

    std::shared_ptr<State> m_state;
};
