// Feeds arbitrary bytes to the audio-spectrum parser. It must never crash or throw; what it
// accepts must satisfy every rule of the byte form, what it refuses must break one of them, and
// an accepted spectrum must read its frames from the caller's own bytes (no copy). An accepted
// spectrum's level at any position and band (the input's last 16 bytes read as a 64-bit position
// and a double, any bit pattern) and at the edges of its frames lies within 0..1.

#include "app/media/audio_spectrum.h"

#include <QByteArray>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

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

    std::int64_t position = 0;
    double band = 0;
    if (size >= 16) {
        std::memcpy(&position, data + size - 16, sizeof position);
        std::memcpy(&band, data + size - 8, sizeof band);
    }
    const std::int64_t last = (spectrum->frameCount() - 1) * std::int64_t{frameMicros};
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
    const std::pair<std::int64_t, double> probes[] = {
        {position, band},    {0, 0},
        {last, bands - 1.0}, {last + 1, 0.5},
        {last / 2, band},    {kMost, band},
        {kLeast, band},      {position, -1e300},
        {position, 1e300},   {position, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& [at, which] : probes) {
        const double level = spectrum->levelAt(std::chrono::microseconds(at), which);
        if (!(level >= 0.0 && level <= 1.0)) {
            __builtin_trap();
        }
    }
    return 0;
}
