#pragma once

// The one playback handler that owns the media player shared by video and music. Start-up sets
// it exactly once; the players read it afterwards. UI thread.

#include <memory>

class PlaybackAudioHandler;

// The handler; start-up must have set it (asserts otherwise).
PlaybackAudioHandler& audioHandler();

// True once start-up has set the handler.
bool hasAudioHandler();

// Sets the handler. A second assignment throws std::logic_error
// ("audioHandler" already initialised) and keeps the first.
void setAudioHandler(std::unique_ptr<PlaybackAudioHandler> handler);

// Destroys the handler: after the window that shows its video, before the application object.
void releaseAudioHandlerAtExit();
