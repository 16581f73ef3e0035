#pragma once

// What moves on the music deck, apart from the screen: the 96 bar heights of the ring and the
// pulse of the halo. The bars follow the song's spectrum while it plays, else a fixed pattern
// made from the song's identity that ripples with the record's turn; every tick moves them part
// of the way (quickly up, slowly down), and once paused and still the deck stops ticking.
//
// Plain C++ over Qt Core; one per deck, on the UI thread.

#include "app/media/audio_spectrum.h"

#include <QString>

#include <array>
#include <chrono>
#include <functional>

class MusicDeckMotion {
public:
    static constexpr int kBars = 96;
    using Levels = std::array<double, kBars>;

    // 96 levels in 0.22..1.0 derived from the identity, the same in every run and build.
    static Levels levelsFor(const QString& identity);

    // What a tick needs from the deck's inputs.
    struct Inputs {
        bool playing = false;
        const AudioSpectrum* spectrum = nullptr;
        // The playback position; asked only while playing with a spectrum.
        std::function<std::chrono::microseconds()> position;
        double spin = 0.0; // the record's turn, 0..1
    };

    // The pattern of the song; the bars glide to it from where they are (the first call sets
    // them at once).
    void setSongId(const QString& songId);
    const QString& songId() const { return songId_; }

    // Moves the bars and the pulse by the time since the last tick (at most 0.1 s). Answers
    // whether the deck should keep ticking: false once paused and every change of this tick
    // stayed below kSettled.
    bool tick(std::chrono::duration<double> elapsedSinceLast, const Inputs& inputs);

    const Levels& levels() const { return levels_; }
    const Levels& bars() const { return bars_; }
    double pulse() const { return pulse_; }

    static constexpr double kSettled = 0.002;

private:
    QString songId_;
    bool started_ = false;
    Levels levels_{};
    Levels bars_{};
    double pulse_ = 0.0;
};
