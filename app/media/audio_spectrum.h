#pragma once

// A precomputed spectrum of a song, as the phone platform's frames service produces it: frames of
// one level byte (0..255) per band, each frame lasting frameMicros. Immutable; a plain value that
// shares the bytes it was parsed from (no copy), so it may be passed between threads.
//
// The byte form: 4 bytes frame duration in microseconds (unsigned, big-endian, 0 invalid), 1 byte
// band count (0 invalid), then the frames one after another, band 0 first in each.
//
// Needs only Qt Core, so the fuzz build can link it on its own.

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <cstdint>
#include <optional>

class AudioSpectrum {
public:
    // The size of the header in front of the frames.
    static constexpr qsizetype kHeaderSize = 5;

    // None unless the bytes hold a header with a non-zero frame duration and band count and at
    // least one whole frame; never throws.
    static std::optional<AudioSpectrum> parse(const QByteArray& bytes);

    // Levels per frame, 1..255.
    int bands() const { return bands_; }
    // Duration of one frame in microseconds, 1..4294967295.
    std::uint32_t frameMicros() const { return frameMicros_; }
    // The frames, a view into the parsed bytes from offset 5 on; valid while this object lives.
    // Trailing bytes of an incomplete frame are part of it but never a frame.
    QByteArrayView data() const { return QByteArrayView(bytes_).sliced(kHeaderSize); }
    // The number of whole frames (at least 1).
    qsizetype frameCount() const { return data().size() / bands_; }

    // The level 0..1 at the position and band, each interpolated linearly between its two
    // neighbours; the band is clamped to 0..bands - 1 (a NaN band counts as 0). 0 before the
    // start and after the last frame's start. Defined for every input.
    double levelAt(std::chrono::microseconds position, double band) const;

private:
    AudioSpectrum(QByteArray bytes, int bands, std::uint32_t frameMicros)
        : bytes_(std::move(bytes)), bands_(bands), frameMicros_(frameMicros) {}

    QByteArray bytes_; // header included; implicitly shared with the caller's bytes
    int bands_;
    std::uint32_t frameMicros_;
};
