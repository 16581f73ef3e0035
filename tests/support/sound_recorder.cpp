/*
 * Collects the raw output of a parec child process in a byte buffer and reads that buffer as
 * 16-bit samples. The buffer grows only while the event loop turns, which start() sees to until a
 * tenth of a second has come in. stop() takes in the rest, and gaps() then works on a copied list,
 * apart from the process.
 */
#include "tests/support/sound_recorder.h"

#include "tests/support/end_process.h"
#include "tests/support/run_task.h"

#include <QStandardPaths>

#include <cstdlib>
#include <cstring>

namespace testing_support {

using namespace std::chrono_literals;

bool SoundRecorder::start(const QByteArray& server, const char* source) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("parec"));
    if (program.isEmpty()) {
        return false;
    }
    // Connected before the process starts, so the first output is taken in too.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                     [this] { m_bytes.append(m_process.readAllStandardOutput()); });
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, {QStringLiteral("--server=%1").arg(QString::fromUtf8(server)),
                              QStringLiteral("--device=%1").arg(QLatin1String(source)),
                              QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                              QStringLiteral("--rate=%1").arg(kRate),
                              QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    // The null output renders silence while nothing plays, so samples come at once.
    return m_process.waitForStarted(5000) && waitUntil([this] { return size() > kRate / 10; }, 10s);
}

void SoundRecorder::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop.
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    endProcess(m_process);
    // Output that arrived while the process ended may not have reached the handler; it is appended
    // last, which keeps the order.
    m_bytes.append(m_process.readAllStandardOutput());
}

SoundRecorder::~SoundRecorder() {
    stop();
}

QList<qint16> SoundRecorder::samples() const {
    // The division drops a half-received sample: 5 bytes give 2 values.
    QList<qint16> values(m_bytes.size() / 2);
    std::memcpy(values.data(), m_bytes.constData(), static_cast<size_t>(values.size()) * 2);
    return values;
}

// With quiet 5, the samples 0 0 9 0 0 0 9 0 have first 2 and last 6, leaving one run with start 3
// and length 3.
QList<SoundRecorder::Silence> SoundRecorder::gaps(const QList<qint16>& samples,
                                                  std::chrono::microseconds shortest, int quiet) {
    // Widened to int, so the magnitude of -32768 is 32768 and does not overflow.
    const auto loud = [&](qsizetype i) { return std::abs(int{samples.at(i)}) > quiet; };
    qsizetype first = 0;
    while (first < samples.size() && !loud(first)) {
        ++first;
    }
    // With empty or wholly quiet input, first ends at the size and last below it, so the main loop
    // never runs and the list stays empty.
    qsizetype last = samples.size() - 1;
    while (last > first && !loud(last)) {
        --last;
    }
    // Microseconds to samples, rounded down: 10 ms is 10000 * 44100 / 1000000 = 441.
    const qsizetype least = static_cast<qsizetype>(shortest.count() * kRate / 1'000'000);
    QList<Silence> found;
    qsizetype runStart = -1;
    for (qsizetype i = first; i <= last; ++i) {
        if (!loud(i)) {
            runStart = runStart < 0 ? i : runStart;
            continue;
        }
        // Only a loud sample closes a run. The sample at last is loud, so no run is left open at
        // the end.
        if (runStart >= 0 && i - runStart >= least) {
            found.append(Silence{.start = runStart, .length = i - runStart});
        }
        runStart = -1;
    }
    return found;
}

} // namespace testing_support
