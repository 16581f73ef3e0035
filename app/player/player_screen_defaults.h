#pragma once

// The playback handler and services of the player screens that QML makes: the application's
// shared handler and its own services, or those a test of the views put in their place. UI
// thread.

#include "app/player/player_screen_services.h"

class PlaybackAudioHandler;

class PlayerScreenDefaults {
public:
    // The test's handler, else the application's (start-up must have set it).
    static PlaybackAudioHandler& handler();
    // Whether there is such a handler (start-up has set the application's, or a test its own).
    static bool hasHandler();
    // A copy of the test's services, else the application's own.
    static PlayerScreenServices services();
    // The handler and services of the screens made from here on (tests of the views); the
    // services are copied. Null restores the application's own.
    static void setForTesting(PlaybackAudioHandler* handler, const PlayerScreenServices* services);
};
