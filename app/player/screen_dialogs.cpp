/*
 * Counts each dialog while its task runs and hands the keys back after one that ended without an
 * exception, unless this object has died meanwhile.
 */
#include "app/player/screen_dialogs.h"

ScreenDialogs::ScreenDialogs(std::function<void()> reclaimKeys)
    : m_reclaimKeys(std::move(reclaimKeys)) {}

QCoro::Task<void> ScreenDialogs::run(QCoro::Task<void> dialog) {
    const async::AliveToken alive = m_alive.token();
    ++m_open;
    try {
        co_await std::move(dialog);
    } catch (...) {
        if (alive.alive()) {
            --m_open;
        }
        throw;
    }
    // The picker or sheet had the keys.
    if (alive.alive()) {
        --m_open;
        m_reclaimKeys();
    }
}
