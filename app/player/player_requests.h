#pragma once

// Player requests that nobody waits for, shared by the player screen and its collaborators.
// UI thread (the shared player's).

#include <qcoro/qcorotask.h>

#include <QString>

class AbstractMediaPlayer;

namespace player_requests {

// Runs a player request nobody waits for; its failure is logged, not the user's to see.
void fireAndForget(QCoro::Task<void>&& request, const char* what);

// Sets a libmpv property when the player is the libmpv-backed one (nothing on another player);
// a failure is logged and swallowed, so the caller never sees one.
QCoro::Task<void> mpvSet(AbstractMediaPlayer& player, QString name, QString value);

} // namespace player_requests
