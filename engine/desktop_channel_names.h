#pragma once

// The names of the desktop channel between the host and the application: the channel, its
// methods, their argument keys, the keys of the "knownFolders" and "probe" answers and the
// thumbnail defaults. One definition for both ends (the host's DesktopChannelHost, the
// application's DesktopMedia), their tests and the fake hosts of tests and benchmarks.

#include <QString>

namespace engine::desktop_channel {

inline const QString kChannel = QStringLiteral("vexalune/desktop");

// Application to host.
inline const QString kKnownFolders = QStringLiteral("knownFolders");
inline const QString kProbe = QStringLiteral("probe");
inline const QString kThumbnail = QStringLiteral("thumbnail");
inline const QString kRecycle = QStringLiteral("recycle");
inline const QString kReveal = QStringLiteral("reveal");
inline const QString kSetFullscreen = QStringLiteral("setFullscreen");
inline const QString kIsFullscreen = QStringLiteral("isFullscreen");
// A clip of a local video by stream copy: the path of the new file, or null. Its progress comes
// as "clipProgress" calls under the call's "job" number, when it has one.
inline const QString kTrimVideo = QStringLiteral("trimVideo");

// Host to application.
inline const QString kOpenFiles = QStringLiteral("openFiles");
// One-way: {"job", "done", "total"}, the clip's milliseconds written of its length; at most every
// kClipProgressInterval while it runs, and done equal to total before the answer of a clip
// that was saved.
inline const QString kClipProgress = QStringLiteral("clipProgress");
inline constexpr int kClipProgressIntervalMs = 100;

// Argument keys.
inline const QString kPath = QStringLiteral("path");
inline const QString kPaths = QStringLiteral("paths");
inline const QString kWidth = QStringLiteral("width");
inline const QString kHeight = QStringLiteral("height");
inline const QString kOn = QStringLiteral("on");
inline const QString kStartMs = QStringLiteral("startMs");
inline const QString kEndMs = QStringLiteral("endMs");
inline const QString kName = QStringLiteral("name");
inline const QString kFolder = QStringLiteral("folder");
inline const QString kJob = QStringLiteral("job");
inline const QString kDone = QStringLiteral("done");
inline const QString kTotal = QStringLiteral("total");

// Defaults of "thumbnail" when "width" or "height" is missing or not an integer.
inline constexpr int kDefaultThumbnailWidth = 320;
inline constexpr int kDefaultThumbnailHeight = 180;

// Keys of the "knownFolders" answer.
inline const QString kVideosFolder = QStringLiteral("videos");
inline const QString kMusicFolder = QStringLiteral("music");
inline const QString kDownloadsFolder = QStringLiteral("downloads");
inline const QString kPicturesFolder = QStringLiteral("pictures");

// Keys of one file's probe answer, in the order the host puts them into the map (numbers:
// duration in ms, width, height, track, year; the others are texts).
inline const QString kDuration = QStringLiteral("duration");
inline const QString kFrameWidth = QStringLiteral("width");
inline const QString kFrameHeight = QStringLiteral("height");
inline const QString kTrack = QStringLiteral("track");
inline const QString kYear = QStringLiteral("year");
inline const QString kTitle = QStringLiteral("title");
inline const QString kArtist = QStringLiteral("artist");
inline const QString kAlbumArtist = QStringLiteral("albumArtist");
inline const QString kAlbum = QStringLiteral("album");
inline const QString kGenre = QStringLiteral("genre");
inline const QString kDisc = QStringLiteral("disc");

} // namespace engine::desktop_channel
