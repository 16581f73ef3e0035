/*
 * Eases the bar heights and the pulse toward their targets, one step per tick. setSongId makes the
 * resting pattern levels_ from random numbers seeded with the id's hash; tick takes each bar's
 * target from the spectrum or that pattern and moves bars_ a share of the way. The share grows
 * with the elapsed time, so the speed doesn't hang on the frame rate.
 */
#include "app/music/deck/music_deck_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

// FNV-1a over UTF-8: stable across runs, unlike qHash.
std::uint64_t stableHash(const QString& text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char byte : text.toUtf8()) {
        // The cast keeps bytes above 127 from being sign-extended where char is signed, which
        // would make the hash differ between platforms.
        hash ^= std::uint8_t(byte);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

double approach(double value, double target, double rise, double fall) {
    return value + (target - value) * (target > value ? rise : fall);
}

} // namespace

MusicDeckMotion::Levels MusicDeckMotion::levelsFor(const QString& identity) {
    std::mt19937_64 random(stableHash(identity));
    Levels values{};
    for (double& value : values) {
        // 53 random bits as a double in [0, 1): fixed, unlike the standard distributions.
        value = double(random() >> 11) * 0x1.0p-53;
    }
    // Two rounds of 1-2-1 averaging, wrapping so that bars 95 and 0 blend as neighbours; the copy
    // keeps a round from reading its own results.
    for (int pass = 0; pass < 2; ++pass) {
        const Levels previous = values;
        for (int i = 0; i < kBars; ++i) {
            values[i] = (previous[(i + kBars - 1) % kBars] + 2.0 * previous[i] +
                         previous[(i + 1) % kBars]) /
                        4.0;
        }
    }
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    // Copied out, because the loop below overwrites the element lo points to.
    const double low = *lo;
    const double range = std::max(*hi - low, 0.001);
    for (double& value : values) {
        value = (value - low) * 0.78 / range + 0.22;
    }
    return values;
}

void MusicDeckMotion::setSongId(const QString& songId) {
    if (started_ && songId == songId_) {
        return;
    }
    songId_ = songId;
    levels_ = levelsFor(songId);
    if (!started_) {
        bars_ = levels_;
        started_ = true;
    }
}

bool MusicDeckMotion::tick(std::chrono::duration<double> elapsedSinceLast, const Inputs& inputs) {
    if (!started_) {
        setSongId(songId_);
    }
    const double dt = std::clamp(elapsedSinceLast.count(), 0.0, 0.1);
    // At 16 ms a bar covers about 41 % of the way up but about 10 % of the way down.
    const double rise = 1.0 - std::exp(-dt / 0.03);
    const double fall = 1.0 - std::exp(-dt / 0.16);
    const bool live = inputs.playing && inputs.spectrum != nullptr;
    const std::chrono::microseconds at =
        live && inputs.position ? inputs.position() : std::chrono::microseconds(0);
    constexpr int half = kBars / 2;
    double largest = 0.0;
    for (int i = 0; i < kBars; ++i) {
        double target = 0.0;
        if (live) {
            // Mirrored: bars 0 and 95 show band 0, bars 47 and 48 the top band.
            const double band =
                double(i < half ? i : kBars - 1 - i) / (half - 1) * (inputs.spectrum->bands() - 1);
            target = inputs.spectrum->levelAt(at, band) * 0.94 + 0.06;
        } else {
            target = levels_[i] *
                     (0.82 + 0.18 * std::sin(inputs.spin * 16.0 * std::numbers::pi + 0.9 * i));
        }
        const double moved = approach(bars_[i], target, rise, fall);
        largest = std::max(largest, std::abs(moved - bars_[i]));
        bars_[i] = moved;
    }
    double pulseTarget = 0.0;
    if (live) {
        for (int band = 0; band < 4; ++band) {
            pulseTarget += inputs.spectrum->levelAt(at, band) / 4.0;
        }
    }
    const double pulse = approach(pulse_, pulseTarget, rise, fall);
    largest = std::max(largest, std::abs(pulse - pulse_));
    pulse_ = pulse;
    return inputs.playing || largest >= kSettled;
}
