/*
 * Keeps the handler and a separate assigned flag in function-local statics. The flag is never
 * reset, so after releaseAudioHandlerAtExit hasAudioHandler answers false, yet setAudioHandler
 * still throws.
 */
#include "app/player/audio_handler.h"

#include "app/player/playback_audio_handler.h"

#include <QtGlobal>

#include <stdexcept>

namespace {
std::unique_ptr<PlaybackAudioHandler>& slot() {
    static std::unique_ptr<PlaybackAudioHandler> handler;
    return handler;
}
bool& assigned() {
    static bool value = false;
    return value;
}
} // namespace

PlaybackAudioHandler& audioHandler() {
    // Checked in debug builds only; callers keep the order themselves.
    Q_ASSERT_X(slot(), "audioHandler", "read before start-up created it");
    return *slot();
}

bool hasAudioHandler() {
    return slot() != nullptr;
}

void setAudioHandler(std::unique_ptr<PlaybackAudioHandler> handler) {
    if (assigned()) {
        throw std::logic_error("\"audioHandler\" already initialised");
    }
    assigned() = true;
    slot() = std::move(handler);
}

void releaseAudioHandlerAtExit() {
    slot().reset();
}
