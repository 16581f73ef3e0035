#pragma once

// The spectrum of a local audio file: its first audio stream decoded with FFmpeg, mixed to mono
// at SpectrumAnalyser::kSampleRate by libswresample and analysed (the frames channel's
// "audioSpectrum" bytes). Bounded on bad files: the input's own limits (regular files only, no
// references to other files), a time limit for the whole decode, a cap on decode errors and the
// analyser's cap on frames. Runs on the caller's thread (a media worker).

#include <QByteArray>
#include <QString>

#include <chrono>
#include <stop_token>

class FfmpegSpectrum {
public:
    static constexpr std::chrono::seconds kTimeLimit{30};

    // The spectrum bytes; empty when the file has no decodable audio, or the stop token fired
    // or the time limit passed before the end.
    static QByteArray compute(const QString& path, std::stop_token stop);
};
