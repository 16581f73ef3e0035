#pragma once

// Whether an audio-filter text of the equaliser can run, checked with libavfilter before it goes
// to libmpv: libmpv keeps any text while no file is open and only fails the next file then,
// which would open without sound. Free function; any thread.

#include <QString>

namespace audio_filter_check {

// True for the empty text (no filter) and for texts that are not libmpv's lavfi bridge (left to
// libmpv). A text "lavfi=[graph]" is accepted only when libavfilter builds the graph between a
// stereo float source and a sink and configures it.
bool accepts(const QString& text);

} // namespace audio_filter_check
