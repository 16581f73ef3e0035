/*
 * Chooses on each call between a test's override and the application's own handler and services,
 * so a change affects screens built later.
 */
#include "app/player/player_screen_defaults.h"

#include "app/player/audio_handler.h"

#include <optional>

namespace {

PlaybackAudioHandler* g_testHandler = nullptr;
std::optional<PlayerScreenServices> g_testServices;

} // namespace

PlaybackAudioHandler& PlayerScreenDefaults::handler() {
    return g_testHandler != nullptr ? *g_testHandler : audioHandler();
}

bool PlayerScreenDefaults::hasHandler() {
    return g_testHandler != nullptr || hasAudioHandler();
}

PlayerScreenServices PlayerScreenDefaults::services() {
    return g_testServices ? *g_testServices : PlayerScreenServices::defaults();
}

void PlayerScreenDefaults::setForTesting(PlaybackAudioHandler* handler,
                                         const PlayerScreenServices* services) {
    // Kept as a bare pointer, so the test's handler must outlive its use here. The two overrides
    // are independent: a handler with null services also clears services set earlier.
    g_testHandler = handler;
    g_testServices = services ? std::optional<PlayerScreenServices>(*services) : std::nullopt;
}
