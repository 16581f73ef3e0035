#pragma once

// The head start of a file opened with the program: before the window and the pages are built,
// the shared player starts loading the launch video, paused, as the player page will open it
// (same location, same resume point, no subtitle files of libmpv's own choosing), so opening,
// demuxing and decoding run beside the page's build; the page's open then takes the load over
// (AbstractMediaPlayer::preload). Only peeks at the launch files: the home screen still takes
// them and opens the player page as before. UI thread.

#include "app/models/play_item.h"

#include <optional>

class PlaybackAudioHandler;

namespace launch_preload {

// The launch item worth a head start: a video on this machine (songs go to the music player,
// which loads its own way; streams wait for the page and its headers).
std::optional<PlayItem> preloadable();

// Starts the head start when there is such an item. Gives whether it did.
bool start(PlaybackAudioHandler& handler);

} // namespace launch_preload
