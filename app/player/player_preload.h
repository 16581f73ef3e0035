#pragma once

// A head start for the player page: the shared player starts loading the page's first item
// paused, as the page will open it (same location, same resume point, no subtitle files of
// libmpv's own choosing), so opening, demuxing and decoding run beside the page's build; the
// page's open then takes the load over (AbstractMediaPlayer::preload). A head start the page
// does not take (the file is gone, another item opens) is dropped by the page's own open or
// stop. UI thread.

#include "app/models/play_item.h"

#include <QString>

#include <optional>

class PlaybackAudioHandler;

namespace player_preload {

// What the page will open for the item, when that is known without asking anything slow and
// worth a head start: a video on this machine, a library one or a local address. Songs go to
// the music player, which loads its own way; streams wait for the page and their headers.
std::optional<QString> location(const PlayItem& item);

// Starts the item's head start when it has one. Gives whether it did.
bool start(PlaybackAudioHandler& handler, const PlayItem& item);

} // namespace player_preload
