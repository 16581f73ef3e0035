/*
 * Reads a block of frame levels and answers how strong a band is at a given time. parse checks the
 * header and size once, and levelAt leans on that: a non-zero frame duration and band count and at
 * least one whole frame keep its division and indexes valid. The levels stay as bytes and are
 * scaled to 0..1 only when asked for.
 */
#include "app/media/audio_spectrum.h"

#include <algorithm>
#include <cmath>

std::optional<AudioSpectrum> AudioSpectrum::parse(const QByteArray& bytes) {
    if (bytes.size() < kHeaderSize) {
        return std::nullopt;
    }
    const auto byteAt = [&bytes](qsizetype index) {
        // Plain char may be signed; without the inner cast a byte of 0xFF would widen to
        // 0xFFFFFFFF and spoil the other bits of the duration.
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index]));
    };
    const std::uint32_t frameMicros =
        (byteAt(0) << 24) | (byteAt(1) << 16) | (byteAt(2) << 8) | byteAt(3);
    const int bands = static_cast<int>(byteAt(4));
    if (frameMicros == 0 || bands == 0) {
        return std::nullopt;
    }
    if (bytes.size() < kHeaderSize + bands) {
        return std::nullopt;
    }
    return AudioSpectrum(bytes, bands, frameMicros);
}

double AudioSpectrum::levelAt(std::chrono::microseconds position, double band) const {
    // 64-bit and floating-point throughout: frameMicros reaches 2^32 - 1.
    const double f = static_cast<double>(position.count()) / static_cast<double>(frameMicros_);
    const qsizetype n = frameCount();
    // Must come before the cast to an index, which is only defined for values in range. With
    // frames of 20000 µs, position 50000 gives f = 2.5, an even mix of frames 2 and 3.
    if (f < 0 || f > static_cast<double>(n - 1)) {
        return 0;
    }
    const auto k = static_cast<qsizetype>(std::floor(f));
    const qsizetype k2 = k + 1 < n ? k + 1 : k;
    const double ft = f - static_cast<double>(k);

    // NaN is caught first because clamp would pass it through to the cast below.
    const double b =
        std::isnan(band) ? 0.0 : std::clamp(band, 0.0, static_cast<double>(bands_ - 1));
    const auto j = static_cast<qsizetype>(std::floor(b));
    const qsizetype j2 = j + 1 < bands_ ? j + 1 : j;
    const double bt = b - static_cast<double>(j);

    const QByteArrayView levels = data();
    const auto level = [&](qsizetype frame) {
        const auto at = [&](qsizetype index) {
            return static_cast<double>(static_cast<unsigned char>(levels[frame * bands_ + index]));
        };
        return at(j) * (1 - bt) + at(j2) * bt;
    };
    // Rounding may carry a mix of two full levels a hair past 1.
    return std::clamp((level(k) * (1 - ft) + level(k2) * ft) / 255.0, 0.0, 1.0);
}
