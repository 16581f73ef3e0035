#pragma once

// Reads the values libmpv reports (mpv_node trees, seconds, track lists, command replies) into
// the media player's own types.

#include "app/platform/media_player_state.h"

#include <mpv/client.h>

#include <QString>
#include <QVariant>

#include <chrono>
#include <optional>

namespace mpv_values {

QVariant toVariant(const mpv_node& node);
// Seconds as libmpv reports them; 0 for none, a negative or a non-finite value.
std::chrono::milliseconds toMilliseconds(const QVariant& seconds);
// A position as the seconds libmpv takes ("12.345").
QString secondsText(std::chrono::milliseconds position);
MediaTracks parseTracks(const QVariant& value);
// A track property (aid, sid, vid) as the choice it stands for: an id, "auto" or "no".
QString trackChoice(const QVariant& value);
// The playlist entry id in a loadfile command's reply, if any.
std::optional<qint64> entryIdOf(const mpv_event& event);

} // namespace mpv_values
