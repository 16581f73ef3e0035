#pragma once

// Preference keys of the update check.

#include <QString>

namespace account_keys {

// Integer: the time of the last successful automatic check, ms since the epoch.
inline const QString updateLastAutoCheck = QStringLiteral("update_last_auto_check");
// Integer: the build put off with "Later" in the dialog shown at start.
inline const QString updateDismissedBuild = QStringLiteral("update_dismissed_build");

} // namespace account_keys
