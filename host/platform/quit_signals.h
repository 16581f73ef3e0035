#pragma once

// Ends the program through the event loop's orderly quit when the session or a user asks it
// to stop (SIGTERM, SIGINT, SIGHUP): everything `aboutToQuit` saves (the player's last position)
// is saved, as when the window closes. The handler only writes a byte to a pipe; a notifier on
// the UI thread reads it and calls QCoreApplication::quit. Each handler is taken back after
// its first signal, so a second signal ends a quit that hangs at once.
//
// Owns: the pipe and its notifier, and the signals' earlier handlers, which it puts back when
// it goes. One instance at a time, made on the UI thread after the application object.

#include <QObject>

#include <array>
#include <memory>

#include <signal.h>

class QSocketNotifier;

class QuitSignals : public QObject {
    Q_OBJECT

public:
    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

    // Throws std::system_error when the pipe or a handler cannot be set up.
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

Q_SIGNALS:
    // One of the signals arrived; the quit is asked for right after.
    void received(int signal);

private:
    static void onSignal(int signal);
    void drain();

    std::array<int, 2> m_pipe{-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::array<struct sigaction, kSignals.size()> m_previous{};
};
