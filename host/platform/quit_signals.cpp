/*
 * Turns a process signal into an ordinary quit of the event loop. The handler only writes the
 * signal's number into a pipe; the notifier sees the pipe become readable and drain() then logs,
 * emits and quits outside the signal handler. The pipe's write end is one global for the process,
 * so one instance can be served at a time.
 */
#include "host/platform/quit_signals.h"

#include "host/platform/host_log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The write end for the handler; -1 while no instance is installed.
volatile sig_atomic_t g_writeEnd = -1;

std::system_error lastError(const char* what) {
    return std::system_error(errno, std::generic_category(), what);
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    // Non-blocking at both ends: a full pipe cannot stall the handler, and drain() stops when the
    // pipe is empty.
    if (::pipe2(m_pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        throw lastError("cannot make the quit signals' pipe");
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &QuitSignals::drain);
    // Set before the handlers are installed, so that the first signal already finds the pipe.
    g_writeEnd = m_pipe[1];

    struct sigaction action {};
    action.sa_handler = &QuitSignals::onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: a second signal takes its default action, in case the quit hangs.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (::sigaction(kSignals[i], &action, &m_previous[i]) != 0) {
            // Taken before the clean-up calls below, which may change errno.
            const std::system_error error = lastError("cannot handle a quit signal");
            // Restores only the handlers replaced so far: if i is 2, those at 0 and 1.
            for (std::size_t j = 0; j < i; ++j) {
                ::sigaction(kSignals[j], &m_previous[j], nullptr);
            }
            g_writeEnd = -1;
            ::close(m_pipe[0]);
            ::close(m_pipe[1]);
            throw error;
        }
    }
}

QuitSignals::~QuitSignals() {
    // The old handlers return before the pipe closes, so a late signal cannot write to a closed or
    // reused descriptor.
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
    }
    g_writeEnd = -1;
    // The notifier must stop watching the descriptor before it is closed.
    m_notifier.reset();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void QuitSignals::onSignal(int signal) {
    // Only async-signal-safe calls here: one write, errno left as it was.
    const int savedErrno = errno;
    const int fd = g_writeEnd;
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

void QuitSignals::drain() {
    unsigned char byte = 0;
    bool any = false;
    int last = 0;
    // Signals that arrived together make one quit, and the last is reported: 2 then 15 gives 15.
    while (::read(m_pipe[0], &byte, 1) == 1) {
        any = true;
        last = byte;
    }
    if (!any) {
        return;
    }
    qCInfo(lcHost) << "quitting on signal" << last;
    Q_EMIT received(last);
    QCoreApplication::quit();
}
