#pragma once

// Names of the phone platform's channels and methods that the application asks. Nothing answers
// them on this build: each caller falls back to its neutral value.

#include <QString>

namespace phone_channels {

inline const QString device = QStringLiteral("vexalune/device");
// No arguments; answers the device's accent colour as a 32-bit ARGB integer, or null.
inline const QString accentColorMethod = QStringLiteral("accentColor");

// Seek-preview frames of a local video.
inline const QString frames = QStringLiteral("vexalune/frames");
// Arguments {"path": text, "positionMs": integer, "width": integer}; answers the encoded picture
// as bytes.
inline const QString frameAtMethod = QStringLiteral("frameAt");
inline const QString framePathArgument = QStringLiteral("path");
inline const QString framePositionArgument = QStringLiteral("positionMs");
inline const QString frameWidthArgument = QStringLiteral("width");
// No arguments: the frame source may be freed.
inline const QString frameReleaseMethod = QStringLiteral("release");

} // namespace phone_channels
