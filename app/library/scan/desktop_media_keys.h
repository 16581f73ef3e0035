#pragma once

// The stored names of the desktop media source: its preference keys and its probe cache file.

#include <QString>

namespace DesktopMediaKeys {

// String lists of folder paths. Absent: the known folders are used; an empty list: no folders.
inline const QString kVideoFolders = QStringLiteral("desktop_video_folders_v1");
inline const QString kMusicFolders = QStringLiteral("desktop_music_folders_v1");

// The probe cache, in the application-support folder.
inline const QString kProbeCacheFile = QStringLiteral("media_details_v1.json");

} // namespace DesktopMediaKeys
