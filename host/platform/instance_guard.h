#pragma once

// Keeps one running instance per user: the lock file in the runtime folder stands in for the
// named mutex, the socket beside it for the running instance's window. Used on the main thread
// before the application object exists (it needs no event loop).
//
// A lock left by a killed instance is taken over (its process is gone); a lock whose live
// holder does not answer is waited for a bounded time, then the launch runs as a second
// instance, as the Windows build does when it finds the mutex but no window.

#include <QByteArray>
#include <QLockFile>
#include <QString>

#include <chrono>
#include <memory>

class InstanceGuard {
public:
    enum class Role {
        Primary,   // holds the lock: the caller starts the program and listens on socketPath()
        Forwarded, // a running instance took the connection: the caller exits with 0
        Secondary, // the lock is held but nobody answered: the caller starts without the lock
        TooLarge,  // a running instance answered, but the payload is over the frame limit, which
                   // it would drop: nothing was sent, and the caller exits with a message
    };

    // folder: the user's runtime folder (created when missing, mode 0700).
    explicit InstanceGuard(QString folder);
    ~InstanceGuard();

    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // The runtime folder of this user ($XDG_RUNTIME_DIR, else Qt's private fallback).
    static QString defaultFolder();

    // Takes the lock, or forwards the payload (see forward_payload.h) to the instance that holds
    // it. A forward counts once the running instance accepted the connection, whatever happens
    // to the frame later; a payload over instance_protocol::kMaxPayloadBytes is not sent at all.
    Role claim(const QByteArray& payload, std::chrono::milliseconds findTimeout);

    bool holdsLock() const;
    QString socketPath() const;
    QString lockPath() const;

private:
    enum class Forward { NoListener, Sent, TooLarge };
    Forward forward(const QByteArray& payload) const;

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
};
