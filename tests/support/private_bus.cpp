/*
 * Runs a dbus-daemon for as long as the object lives and keeps the address it prints.
 */
#include "support/private_bus.h"

namespace testing_support {

PrivateBus::PrivateBus() : PrivateBus(Options{}) {}

PrivateBus::PrivateBus(const Options& options) {
    const QString config = options.configFile.isEmpty()
                               ? QStringLiteral("--session")
                               : QStringLiteral("--config-file=") + options.configFile;
    daemon_.setProcessEnvironment(options.environment);
    // --nofork keeps the daemon a direct child, so terminate() reaches it. The address goes to
    // standard output, which readLine() reads.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000)) {
        address_ = QString::fromUtf8(daemon_.readLine().trimmed());
    }
}

PrivateBus::~PrivateBus() {
    daemon_.terminate();
    daemon_.waitForFinished(5000);
}

} // namespace testing_support
