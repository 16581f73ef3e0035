#include "host/platform/instance_guard.h"

#include "host/platform/forward_frame.h"
#include "host/platform/host_log.h"
#include "host/platform/instance_protocol.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

using namespace std::chrono_literals;

InstanceGuard::InstanceGuard(QString folder)
    : folder_(std::move(folder)),
      lock_(std::make_unique<QLockFile>(QDir(folder_).filePath(instance_protocol::kLockFileName))) {
    // 0: a lock is stale only when its process is gone, never for its age; a long-running
    // instance keeps its lock.
    lock_->setStaleLockTime(0);
}

InstanceGuard::~InstanceGuard() = default;

QString InstanceGuard::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

bool InstanceGuard::holdsLock() const {
    return lock_->isLocked();
}

QString InstanceGuard::socketPath() const {
    return QDir(folder_).filePath(instance_protocol::kSocketName);
}

QString InstanceGuard::lockPath() const {
    return QDir(folder_).filePath(instance_protocol::kLockFileName);
}

InstanceGuard::Role InstanceGuard::claim(const QByteArray& payload,
                                         std::chrono::milliseconds findTimeout) {
    if (!QDir(folder_).exists()) {
        QDir().mkpath(folder_);
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QDeadlineTimer deadline(findTimeout);
    for (;;) {
        if (lock_->tryLock(0)) {
            return Role::Primary;
        }
        if (lock_->error() != QLockFile::LockFailedError) {
            // No lock can be taken here at all (folder not writable): the program still
            // starts, without the guard, rather than not at all.
            qCWarning(lcHost) << "instance lock unavailable:" << lockPath();
            return Role::Secondary;
        }
        switch (forward(payload)) {
        case Forward::Sent:
            return Role::Forwarded;
        case Forward::TooLarge:
            return Role::TooLarge;
        case Forward::NoListener:
            break;
        }
        if (deadline.hasExpired()) {
            qCWarning(lcHost) << "a running instance holds the lock but does not answer;"
                              << "starting as a second instance";
            return Role::Secondary;
        }
        QThread::msleep(50);
    }
}

InstanceGuard::Forward InstanceGuard::forward(const QByteArray& payload) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(200)) {
        return Forward::NoListener;
    }
    // The receiver drops a frame over its limit unread: refuse here, where the user can be told.
    if (payload.size() > qsizetype(instance_protocol::kMaxPayloadBytes)) {
        socket.abort();
        return Forward::TooLarge;
    }
    const QDeadlineTimer deadline(instance_protocol::kForwardTimeout);
    socket.write(encodeForwardFrame(instance_protocol::kForwardTag, payload));
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
            break;
        }
    }
    // The acknowledgement only bounds the wait; its value is not used: the connection was
    // accepted, so the running instance is there and shows its window either way.
    if (socket.bytesAvailable() == 0 && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(deadline.remainingTime()));
    }
    if (socket.bytesAvailable() == 0) {
        qCWarning(lcHost) << "the running instance did not acknowledge the forward";
    }
    socket.abort();
    return Forward::Sent;
}
