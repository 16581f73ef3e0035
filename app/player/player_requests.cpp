/*
 * Wraps requests in coroutines that log a std::exception instead of passing it on.
 */
#include "app/player/player_requests.h"

#include "app/async/detach.h"
#include "app/platform/abstract_media_player.h"
#include "app/platform/mpv_backend.h"
#include "app/player/player_log.h"

namespace player_requests {

void fireAndForget(QCoro::Task<void>&& request, const char* what) {
    // Task and name are parameters, not captures, because parameters live in the coroutine's frame
    // while the lambda object is gone after this call. Only the pointer is copied, so the text
    // must outlive the request, as a literal does.
    async::detach(
        [](QCoro::Task<void> task, const char* name) -> QCoro::Task<void> {
            try {
                co_await task;
            } catch (const std::exception& error) {
                qCDebug(lcPlayerScreen) << name << "failed:" << error.what();
            }
        }(std::move(request), what),
        QString::fromLatin1(what));
}

// The strings are taken by value so they last across the wait.
QCoro::Task<void> mpvSet(AbstractMediaPlayer& player, QString name, QString value) {
    MpvBackend* mpv = player.mpv();
    if (mpv == nullptr) {
        co_return;
    }
    try {
        co_await mpv->setPropertyText(name, value);
    } catch (const std::exception& error) {
        qCDebug(lcPlayerScreen) << "setting" << name << "failed:" << error.what();
    }
}

} // namespace player_requests
