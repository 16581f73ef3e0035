#pragma once

// Names of the phone platform's channels and methods that the application asks. Nothing answers
// them on this build: each caller falls back to its neutral value.

#include <QString>

namespace phone_channels {

inline const QString device = QStringLiteral("vexalune/device");
// No arguments; answers the device's accent colour as a 32-bit ARGB integer, or null.
inline const QString accentColorMethod = QStringLiteral("accentColor");

} // namespace phone_channels
