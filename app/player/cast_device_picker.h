#pragma once

// The cast device picker shared by the video player and the music player: a sheet that searches
// the local network for cast receivers and answers the one the user chose. Each player passes
// the theme it is drawn in. UI thread.

#include "app/network/cast_target.h"
#include "app/player/cast_device_picker_state.h"

#include <qcoro/qcorotask.h>

#include <optional>

enum class CastPickerTheme {
    Dark, // the video player's sheets, dark whatever the theme in use
    App,  // the theme in use (the music player)
};

// Shows the picker in the theme: the chosen target, or none when the sheet was closed without a
// choice or could not be shown. `discover` empty: CastTarget::discover on the LAN.
QCoro::Task<std::optional<CastTarget>>
pickCastDevice(CastPickerTheme theme, CastDevicePickerState::Discover discover = {});
