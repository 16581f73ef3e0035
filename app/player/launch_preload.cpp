/*
 * Makes a play item from the launch files and passes it to player_preload if that finds a location
 * for it. Without an active DesktopMedia the files are not even looked at.
 */
#include "app/player/launch_preload.h"

#include "app/library/opened/intent_service.h"
#include "app/library/scan/desktop_media.h"
#include "app/player/player_preload.h"

std::optional<PlayItem> launch_preload::preloadable() {
    if (!DesktopMedia::active()) {
        return std::nullopt;
    }
    std::optional<PlayItem> item = IntentService::fromPaths(DesktopMedia::launchFiles());
    if (!item || !player_preload::location(*item)) {
        return std::nullopt;
    }
    return item;
}

bool launch_preload::start(PlaybackAudioHandler& handler) {
    const std::optional<PlayItem> item = preloadable();
    return item && player_preload::start(handler, *item);
}
