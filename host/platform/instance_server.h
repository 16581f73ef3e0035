#pragma once

// The listening side of the single-instance socket: the running instance takes the files a
// later launch forwards. Lives on the UI thread and hands each complete frame to its handler
// there. The socket is reachable only by this user (runtime folder, user-only mode, and the
// peer's uid checked); a frame over the size limit, or one not complete within the receive time
// limit, is dropped unread.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QLocalServer;
class QLocalSocket;

class InstanceServer : public QObject {
    Q_OBJECT
public:
    // Returns true when the frame was taken (the sender is told so).
    using FrameHandler = std::function<bool(std::uint32_t tag, const QByteArray& payload)>;

    explicit InstanceServer(FrameHandler handler, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens on the socket path. Removes a socket file left by a killed instance first, so
    // call it only while holding the instance lock.
    bool listen(const QString& socketPath);
    void close();
    bool isListening() const;

private:
    void accept();
    void serve(QLocalSocket* socket);

    FrameHandler handler_;
    QLocalServer* server_;
};
