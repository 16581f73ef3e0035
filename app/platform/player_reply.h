#pragma once

// The awaitable answer to one player request. The player completes it when its answer arrives;
// the waiting coroutine always resumes from the event loop (a queued call), never from inside
// the player's own event handling, so a continuation may use or destroy the player freely.
// UI thread only. A reply must be completed at most once (later completions are ignored).

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

template <typename T> class PlayerReply {
    struct Empty {};
    using Value = std::conditional_t<std::is_void_v<T>, Empty, T>;

    struct State {
        std::optional<std::variant<Value, std::exception_ptr>> result;
        std::coroutine_handle<> continuation;
    };

public:
    PlayerReply() : m_state(std::make_shared<State>()) {}

    bool isDone() const { return m_state->result.has_value(); }

    template <typename... V> void succeed(V&&... value) {
        finish(Value{std::forward<V>(value)...});
    }
    void fail(std::exception_ptr error) { finish(std::move(error)); }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->result.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept {
            state->continuation = handle;
        }
        T await_resume() {
            auto& result = *state->result;
            if (auto* error = std::get_if<std::exception_ptr>(&result)) {
                std::rethrow_exception(*error);
            }
            if constexpr (!std::is_void_v<T>) {
                return std::move(std::get<Value>(result));
            }
        }
    };

    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    void finish(std::variant<Value, std::exception_ptr> result) {
        if (m_state->result) {
            return;
        }
        m_state->result = std::move(result);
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
