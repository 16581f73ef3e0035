#pragma once

// Keeps one running instance per user: the first launch holds a lock file in the runtime folder
// and listens on a socket beside it; a later launch that finds the lock held hands its files to
// that socket and exits. Used on the main thread before the application object exists (it
// needs no event loop).
//
// A lock left by a killed instance is taken over (its process is gone); a lock whose live
// holder does not answer is waited for a bounded time, then the launch runs as a second
// instance without the lock, so the user's files still open.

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
    // to the frame later: the running instance is there and raises its window, so this launch
    // has nothing better to do than exit. A payload over instance_protocol::kMaxPayloadBytes,
    // which the receiver would drop, is not sent at all.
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
