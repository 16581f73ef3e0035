#pragma once

// Preference keys of the theme, the interface language and the crash-report consent.

#include <QString>

namespace shell_keys {

// Text: the name of the AppThemeMode.
inline const QString themeMode = QStringLiteral("theme_mode");
// Integer: -1 (the device's accent colour) or 0..7 (the accent palette).
inline const QString themeAccent = QStringLiteral("theme_accent");
// Text: a language code; read only.
inline const QString appLanguage = QStringLiteral("app_language");
// Bool: the user's consent to sending crash reports.
inline const QString sendCrashReports = QStringLiteral("send_crash_reports");

} // namespace shell_keys
