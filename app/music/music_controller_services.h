#pragma once

// What the music controller asks of the rest of the application: the playback handler with the
// shared player, the timers every wait of music runs on, and the songs' metadata rows. A plain
// bundle so tests hand in a fake player, fake timers and their own rows; defaults() wires the
// application's own. UI thread.

#include "app/library/library_service.h"

#include <qcoro/qcorotask.h>

#include <functional>

class PlaybackAudioHandler;
class ScreenTimers;

struct MusicControllerServices {
    // The handler that owns the shared player; the application's (audioHandler) when empty. Read
    // only once music takes the player, so a controller can be made before start-up made it.
    std::function<PlaybackAudioHandler&()> handler;
    // The timers of fades, polls, retries, the completion grace and the sleep timer, and the
    // clock of the position; ScreenTimers::system() when null.
    ScreenTimers* timers = nullptr;
    // The metadata rows of every song; LibraryService::fetchAudioInfo when empty.
    std::function<QCoro::Task<LibraryService::AudioInfoMap>()> fetchAudioInfo;

    static MusicControllerServices defaults() { return {}; }
};
