#include "app/library/pages/pull_refresh.h"

#include "app/async/detach.h"

namespace {

QCoro::Task<void> runPull(std::function<QCoro::Task<void>()> runLoad, std::function<void()> ended) {
    try {
        auto loading = runLoad();
        co_await loading;
    } catch (...) {
    }
    ended();
}

} // namespace

void PullRefresh::start(std::function<QCoro::Task<void>()> load, std::function<void()> changed,
                        async::AliveToken alive, const QString& what) {
    ++m_running;
    changed();
    // After the load the state (and this member of it) may be gone: the token says.
    auto ended = [this, changed = std::move(changed), alive = std::move(alive)] {
        if (alive.alive()) {
            --m_running;
            changed();
        }
    };
    async::detach(runPull(std::move(load), std::move(ended)), what);
}
