// Feeds arbitrary bytes to the audio-spectrum parser. It must never crash or throw; what it
// accepts must satisfy every rule of the byte form, what it refuses must break one of them, and
// an accepted spectrum must read its frames from the caller's own bytes (no copy).

#include "app/library/audio_spectrum.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto spectrum = AudioSpectrum::parse(bytes);

    const bool longEnough = size >= 5;
    const std::uint32_t frameMicros =
        longEnough ? (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) |
                         (std::uint32_t{data[2]} << 8) | std::uint32_t{data[3]}
                   : 0;
    const int bands = longEnough ? data[4] : 0;
    const bool valid =
        longEnough && frameMicros != 0 && bands != 0 && size >= static_cast<std::size_t>(bands) + 5;
    if (spectrum.has_value() != valid) {
        __builtin_trap();
    }
    if (!spectrum) {
        return 0;
    }
    if (spectrum->bands() != bands || spectrum->frameMicros() != frameMicros ||
        spectrum->data().size() != bytes.size() - 5 ||
        spectrum->data().data() != bytes.constData() + 5 || spectrum->frameCount() < 1 ||
        spectrum->frameCount() * bands > spectrum->data().size()) {
        __builtin_trap();
    }
    // Every level of every whole frame is readable (AddressSanitizer checks each read).
    unsigned sum = 0;
    for (qsizetype i = 0; i < spectrum->frameCount() * bands; ++i) {
        sum += static_cast<unsigned char>(spectrum->data()[i]);
    }
    if (sum > 255u * static_cast<unsigned>(size)) {
        __builtin_trap();
    }
    return 0;
}
