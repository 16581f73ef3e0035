#pragma once
// How a player's task ended, for the media player tests that run one on the event loop.
#include "app/platform/media_player_error.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace media_player_tests {

// Runs the task on the event loop; `failure` keeps how it ended.
inline QCoro::Task<void> recordEnd(QCoro::Task<void> task, bool& done,
                                   std::optional<MediaPlayerError::Reason>& failure) {
    try {
        co_await std::move(task);
    } catch (const MediaPlayerError& error) {
        failure = error.reason();
    }
    done = true;
}

} // namespace media_player_tests
