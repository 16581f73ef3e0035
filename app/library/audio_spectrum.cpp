/*
 * Checks a block of spectrum bytes and reads its header, refusing data that is too short or has a
 * zero field.
 */
#include "app/library/audio_spectrum.h"

std::optional<AudioSpectrum> AudioSpectrum::parse(const QByteArray& bytes) {
    if (bytes.size() < kHeaderSize) {
        return std::nullopt;
    }
    const auto byteAt = [&bytes](qsizetype index) {
        // Going through unsigned char stops sign extension: byte 0x80 must become 128, not
        // 0xFFFFFF80.
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index]));
    };
    // Most significant byte first: 0, 0, 78, 32 gives 78 × 256 + 32 = 20000.
    const std::uint32_t frameMicros =
        (byteAt(0) << 24) | (byteAt(1) << 16) | (byteAt(2) << 8) | byteAt(3);
    const int bands = static_cast<int>(byteAt(4));
    if (frameMicros == 0 || bands == 0) {
        return std::nullopt;
    }
    // Requires room for at least one byte per band after the header.
    if (bytes.size() < kHeaderSize + bands) {
        return std::nullopt;
    }
    return AudioSpectrum(bytes, bands, frameMicros);
}
