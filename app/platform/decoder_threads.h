#pragma once

// How many threads libmpv's video decoder gets for a file, from the demuxer's track list: enough
// for the stream's pixel rate, no more. Each frame thread of libavcodec holds frames of its own,
// so mpv's default (a thread per processor plus one, up to 16) keeps some 80 MB more resident
// for a 1080p film than four threads do, while four decode it several times faster than it plays.
// A 4K or 60 fps stream, or one of a heavier codec (HEVC, VP9, AV1), gets proportionally more,
// up to that default.

#include <QVariant>

namespace decoder_threads {

// The pixel rate one thread is given: a quarter of 1080p at 30 fps for H.264, half of that for
// the heavier codecs.
inline constexpr double kPixelsPerSecondPerThread = 1920.0 * 1080.0 * 30.0 / 4.0;
// Frame threading needs two to overlap at all.
inline constexpr int kMinimum = 2;
// The frame rate assumed when the demuxer knows none (variable-rate files, some streams).
inline constexpr double kUnknownFrameRate = 60.0;

// mpv's own automatic count on a machine with this many processors.
int automatic(int processors);

// The thread count for the file whose libmpv "track-list" (a list of maps, as read before
// the tracks are selected) is given: the need of its most demanding video track, between
// kMinimum and automatic(processors). 0 (libmpv's "auto") when a video track's size is unknown
// and when there is no video at all.
int forTracks(const QVariant& trackList, int processors);

} // namespace decoder_threads
