#pragma once

// A private PulseAudio server with one null output named "vexalune", run from a temporary folder
// for one test: nothing reaches the machine's own sound server, and the output's monitor holds
// exactly what was played into it. Test thread.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

class PrivateSoundServer {
public:
    // The null output's name and its monitor (the source that records it).
    static constexpr char kSink[] = "vexalune";
    static constexpr char kMonitor[] = "vexalune.monitor";

    PrivateSoundServer() = default;
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Starts the server and waits for its socket; false where pulseaudio is missing or fails.
    bool start();
    QString socket() const { return m_dir.filePath(QStringLiteral("native")); }
    // The server address as libpulse takes it (PULSE_SERVER, --server).
    QByteArray address() const { return "unix:" + socket().toUtf8(); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

} // namespace testing_support
