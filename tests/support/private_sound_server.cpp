/*
 * Runs pulseaudio as a child process whose home, runtime and state folders all lie in the object's
 * temporary folder. start() succeeds only once the native socket file exists there, and the
 * destructor ends the process.
 */
#include "tests/support/private_sound_server.h"

#include "tests/support/end_process.h"
#include "tests/support/run_task.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace testing_support {

using namespace std::chrono_literals;

bool PrivateSoundServer::start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty() || !m_dir.isValid()) {
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variables override the inherited environment, so the server finds no configuration or
    // runtime folder of the user.
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"}) {
        env.insert(QString::fromLatin1(name), m_dir.path());
    }
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(
        program,
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
         QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-level=error"),
         QStringLiteral("-L"),
         QStringLiteral("module-null-sink sink_name=%1").arg(QLatin1String(kSink)),
         QStringLiteral("-L"),
         QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket())});
    // A started process does not listen yet: the socket appears only once the protocol module has
    // loaded, so clients must wait for the file.
    return m_process.waitForStarted(5000) &&
           waitUntil([this] { return QFileInfo::exists(socket()); }, 10s);
}

PrivateSoundServer::~PrivateSoundServer() {
    // This runs before the members go, so the server has ended when its folder is removed.
    endProcess(m_process);
}

} // namespace testing_support
