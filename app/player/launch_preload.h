#pragma once

// The head start of a file opened with the program (player_preload): before the window and the
// pages are built, the shared player starts loading the launch video as the player page will open
// it. Only peeks at the launch files: the home screen still takes them and opens the player page
// as before. UI thread.

#include "app/models/play_item.h"

#include <optional>

class PlaybackAudioHandler;

namespace launch_preload {

// The launch item worth a head start (player_preload::location).
std::optional<PlayItem> preloadable();

// Starts the head start when there is such an item. Gives whether it did.
bool start(PlaybackAudioHandler& handler);

} // namespace launch_preload
