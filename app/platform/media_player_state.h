#pragma once

// Plain values a media player reports and takes: tracks, playlist, the open options and the whole
// state snapshot. Copied freely; no thread affinity.

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

#include <chrono>
#include <optional>

// One track of the open media. Ids are text: the pseudo-tracks "auto" and "no" head every list;
// real tracks carry libmpv's per-type number as text ("1", "2").
struct MediaTrack {
    QString id;
    QString title;    // empty when the file names none
    QString language; // empty when the file names none
    QString codec;
    bool isDefault = false;
    bool isExternal = false;
    QString externalFilename;
    bool isAlbumArt = false;

    bool isPseudo() const { return id == u"auto" || id == u"no"; }
    bool operator==(const MediaTrack&) const = default;
};

// The track lists, each starting with the pseudo-tracks "auto" and "no".
struct MediaTracks {
    QList<MediaTrack> video;
    QList<MediaTrack> audio;
    QList<MediaTrack> subtitle;

    // Lists holding only the two pseudo-tracks, as before anything is open.
    static MediaTracks none();
    bool operator==(const MediaTracks&) const = default;
};

// The ids of the selected tracks ("auto", "no" or a number as text).
struct SelectedTracks {
    QString video = QStringLiteral("auto");
    QString audio = QStringLiteral("auto");
    QString subtitle = QStringLiteral("auto");
    bool operator==(const SelectedTracks&) const = default;
};

// One entry of the player's playlist; `id` is libmpv's playlist entry id.
struct PlaylistEntry {
    qint64 id = 0;
    QString location;
    QString title;
    bool operator==(const PlaylistEntry&) const = default;
};

// The playlist and the index of the current entry (-1 when none is current).
struct MediaPlaylist {
    QList<PlaylistEntry> entries;
    int index = -1;
    bool operator==(const MediaPlaylist&) const = default;
};

enum class LoopMode { None, File };

// How an added subtitle file is selected (libmpv's sub-add flags).
enum class SubtitleSelect { Select, Auto, Cached };

// Request headers by name; sent with every request for the item.
using MediaHeaders = QMap<QString, QString>;

struct OpenOptions {
    std::optional<std::chrono::milliseconds> start; // none: from the beginning
    MediaHeaders headers;                           // empty: no extra headers
    bool play = true;                               // false: opens paused
};

// Everything a player reports, as of the last event it has handled.
struct MediaPlayerState {
    bool playing = false;
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds duration{0};
    std::chrono::milliseconds buffer{0};
    bool buffering = false;
    bool completed = false;
    // The playlist entry id of the item the position, duration and completion are about (the
    // item started last), 0 before any: an end tells which item ended.
    qint64 entry = 0;
    double rate = 1.0;
    double volume = 100.0;
    LoopMode loop = LoopMode::None;
    MediaTracks tracks = MediaTracks::none();
    SelectedTracks track;
    int width = 0; // 0: no video
    int height = 0;
    MediaPlaylist playlist;
    // The text of the subtitle on screen now, empty when none shows.
    QString subtitleText;
};

Q_DECLARE_METATYPE(MediaTracks)
Q_DECLARE_METATYPE(SelectedTracks)
Q_DECLARE_METATYPE(MediaPlaylist)
