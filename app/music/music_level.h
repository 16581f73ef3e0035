#pragma once

// The effective volume of music: the user's volume (100..200 percent) times the current song's
// replay-gain factor (when the option is on) and the sleep fade's factor, clamped to 0..200.
// Part of one MusicController. UI thread.

#include <QString>

class MusicLevel {
public:
    // The volume factor of a replay-gain tag text: its first number (an optional sign, digits,
    // an optional fraction) in dB, clamped to -24..+6, as 10^(gain / 20); 1 for a text without
    // a number.
    static double replayGainFactor(const QString& text);

    double volume() const { return m_volume; }
    // Clamped into 100..200.
    void setVolume(double percent);
    double gainFactor() const { return m_gainFactor; }
    void setGainFactor(double factor) { m_gainFactor = factor; }
    // Back to the full volume without a gain (music gave the player up).
    void reset();

    double level(bool replayGain, double sleepFactor) const;

private:
    double m_volume = 100.0;
    double m_gainFactor = 1.0;
};
