#pragma once

// Turns mono samples into the levels of a song's spectrum, in the frames channel's byte form
// (4 bytes frame duration in microseconds, big-endian; 1 byte band count; then one level byte per
// band for each frame). Every 40 ms a 2048-sample Hann window centred on the frame's time is
// transformed with libavutil's real FFT; each of the 32 bands, spaced logarithmically from 40 Hz
// to 11 kHz, sums the power of its bins, and the level maps -60..0 dB of a full-scale sine to
// 0..255. At most a capped number of frames is kept, so a very long input costs bounded memory.
//
// Not thread-safe; one analyser per decode.

#include <QByteArray>

#include <cstdint>
#include <vector>

struct AVTXContext;

class SpectrumAnalyser {
public:
    static constexpr int kSampleRate = 22050;
    static constexpr int kBands = 32;
    static constexpr int kHop = 882; // 40 ms at kSampleRate
    static constexpr std::uint32_t kFrameMicros = 40000;
    static constexpr int kWindow = 2048;
    static constexpr double kLowestHz = 40.0;
    static constexpr double kHighestHz = kSampleRate / 2.0;
    // Two hours of frames (about 5.8 MB of levels).
    static constexpr std::int64_t kMaxFrames = 2 * 3600 * 25;

    // At most maxFrames frames are made. Throws std::runtime_error when the transform cannot be
    // made.
    explicit SpectrumAnalyser(std::int64_t maxFrames = kMaxFrames);
    ~SpectrumAnalyser();
    SpectrumAnalyser(const SpectrumAnalyser&) = delete;
    SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

    // Adds samples at kSampleRate; frames whose window is complete are computed at once.
    void push(const float* samples, int count);
    // False once the cap of frames is made (later samples are ignored).
    bool wantsMore() const { return std::int64_t(frames_) < maxFrames_; }
    // Pads the end with silence for the frames whose time lies inside the input and answers the
    // bytes; empty when no sample came.
    QByteArray finish();

    // The band whose range holds the frequency, clamped to 0..kBands - 1.
    static int bandOf(double hertz);
    // The lower edge of the band in hertz (the upper one is the next band's lower edge).
    static double bandLowHz(int band);

private:
    void analyse();

    std::int64_t maxFrames_;
    AVTXContext* tx_ = nullptr;
    void (*transform_)(AVTXContext*, void*, void*, std::ptrdiff_t) = nullptr;
    std::vector<float> window_;
    std::vector<float> pending_; // samples from the current window's start on
    std::vector<float> input_;
    std::vector<float> spectrum_; // kWindow / 2 + 1 complex values, interleaved
    std::vector<int> firstBin_;   // kBands + 1 edges
    std::int64_t samplesIn_ = 0;
    std::size_t frames_ = 0;
    QByteArray bytes_;
};
