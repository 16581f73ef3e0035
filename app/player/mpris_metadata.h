#pragma once

// What the desktop's media controls are told over MPRIS, worked out from the playback handler's
// published values: the track's object path, its metadata map and the playback status name.

#include "app/player/playback_audio_handler.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace mpris {

// The path MPRIS gives when nothing is current.
inline constexpr char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// A valid D-Bus object path for an item id (ids are paths and URLs, which a path cannot hold),
// the same for the same id.
QString trackPath(const std::optional<NowPlayingItem>& item);

// mpris:trackid, mpris:length (microseconds, when known), mpris:artUrl (when given),
// xesam:title, xesam:artist (a list of one) and xesam:album.
QVariantMap metadata(const std::optional<NowPlayingItem>& item, const QString& artUrl = {});

// "Playing", "Paused" or "Stopped" (nothing current).
QString playbackStatus(const PlaybackStatus& status, bool hasItem);

} // namespace mpris
