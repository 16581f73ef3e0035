#pragma once

// "Is the screen still there after the wait?" — checked after a co_await.

#include <memory>
#include <utility>

namespace async {

// A copyable ticket taken from an AliveGuard. alive() turns false, for every copy, once the guard
// is destroyed. A default-constructed token is never alive.
//
// Thread affinity: a token may be copied, kept and destroyed anywhere; alive() is only a reliable
// answer on the guard's thread (elsewhere the guard may die right after the check).
class AliveToken {
public:
    AliveToken() = default;

    // True while the guard it came from exists.
    bool alive() const { return !guard_.expired(); }

private:
    friend class AliveGuard;
    explicit AliveToken(std::weak_ptr<const void> guard) : guard_(std::move(guard)) {}
    std::weak_ptr<const void> guard_;
};

// A member of a screen or state object: a coroutine of that object takes token() before it waits
// and returns without touching the object when token().alive() is false afterwards. Declare it
// as the last member, so it dies first and a token never sees a half-destroyed object as alive.
//
// Owns: the liveness flag its tokens watch. Non-copyable and non-movable (a copy would be a
// second object's life). Thread affinity: create, use and destroy it on its object's thread.
class AliveGuard {
public:
    AliveGuard();
    ~AliveGuard();
    AliveGuard(const AliveGuard&) = delete;
    AliveGuard& operator=(const AliveGuard&) = delete;

    // A token that is alive until this guard is destroyed.
    AliveToken token() const;

private:
    std::shared_ptr<const void> life_;
};

} // namespace async
