#pragma once

// What the music controller asks of the rest of the application: the playback handler with the
// shared player, the timers every wait of music runs on, the songs' metadata rows, album art,
// casts and the wake lock. A plain bundle so tests hand in fakes of each; defaults() wires the
// application's own. UI thread.

#include "app/library/library_service.h"
#include "app/media/audio_spectrum.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CastTarget;
class MusicCast;
class PlaybackAudioHandler;
class WakeLock;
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
    // The album art of a song; LibraryService::albumArt when empty.
    std::function<QCoro::Task<std::optional<QByteArray>>(QString id, int size)> albumArt = {};
    // The spectrum of a song's file; LibraryService::audioSpectrum when empty.
    std::function<QCoro::Task<std::optional<AudioSpectrum>>(QString file)> audioSpectrum = {};
    // A cast of the current song to a receiver; MusicCastSession::make when empty.
    std::function<std::shared_ptr<MusicCast>(const CastTarget&)> makeCast = {};
    // The screen's wake lock while casting; WakeLock::system() when null.
    WakeLock* wakeLock = nullptr;

    static MusicControllerServices defaults() { return {}; }
};
