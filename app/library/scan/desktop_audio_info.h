#pragma once

// The metadata row of a song of the desktop scan, made from what the host's probe said about the
// file. Stateless; any thread.

#include "app/media/audio_info.h"

class DesktopAsset;

// A song of the desktop scan, from its probe details. A "track" or "duration" detail that is
// not a number counts as absent, so one odd entry cannot spoil the rows of every song.
AudioInfo desktopAudioInfo(const DesktopAsset& asset);
