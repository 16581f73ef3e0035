#pragma once

// Records a PulseAudio source (a null output's monitor) with parec, as 16-bit mono samples at
// 44.1 kHz, while the test's event loop turns, and finds the silences in what it heard. Test
// thread.

#include <QByteArray>
#include <QList>
#include <QProcess>

#include <chrono>

namespace testing_support {

class SoundRecorder {
public:
    static constexpr int kRate = 44100;

    SoundRecorder() = default;
    ~SoundRecorder();
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    // Starts recording the source of the server and waits until samples come; false when parec
    // is missing or nothing came.
    bool start(const QByteArray& server, const char* source);
    // Ends the recording (what was recorded stays).
    void stop();
    // The samples so far (the event loop must have turned to take them in).
    QList<qint16> samples() const;
    qsizetype size() const { return m_bytes.size() / 2; }

    // A run of quiet samples: its first sample and its length.
    struct Silence {
        qsizetype start = 0;
        qsizetype length = 0;
        std::chrono::microseconds duration() const {
            return std::chrono::microseconds{length * 1'000'000 / kRate};
        }
    };
    // The runs of at least `shortest` where no sample's magnitude exceeds `quiet`, between the
    // first and the last sample above it (the silence before the sound and after it is no gap).
    static QList<Silence> gaps(const QList<qint16>& samples, std::chrono::microseconds shortest,
                               int quiet);

private:
    QProcess m_process;
    QByteArray m_bytes;
};

} // namespace testing_support
