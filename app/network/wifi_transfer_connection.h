#pragma once

// One browser connection to the Wi-Fi upload server: it reads request heads, routes each
// (wifiTransferRoute), serves the upload page, and receives uploads, writing the body to disk as
// it arrives (WifiTransferUpload) with the socket's read buffer bounded, so a slow disk slows the
// sender instead of filling memory. Keeps the connection for the next request after the page or
// a stored file unless the client says otherwise.
//
// An upload is refused before anything is written when its name is not a media name (415, after
// reading and dropping the body, as the page expects an answer), when it has no declared length
// (411), or when its length would leave less than the margin free on the target's file system
// (413); while writing, the free space is read again, and a disk that fills (413) or a write that
// fails (500) ends the upload. A refusal whose body is still coming drops what comes for a
// while (2 s at most) before it closes, so the browser reads the answer instead of a reset.
// Requests outside the token count as bad requests and close the connection.
//
// Owns its socket and the upload in progress, whose files it removes when the connection drops
// or is destroyed (a stop). Lives on the server's HTTP thread; it deletes itself (later) once
// closed.

#include "app/network/media_request.h"
#include "app/network/wifi_transfer_setup.h"
#include "app/network/wifi_transfer_upload.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>

class QTcpSocket;

class WifiTransferConnection : public QObject {
    Q_OBJECT
public:
    // Takes over the connected socket.
    WifiTransferConnection(QTcpSocket* socket, const WifiTransferSetup& setup, QObject* parent);
    ~WifiTransferConnection() override;

Q_SIGNALS:
    // The connection closed and gave up its slot.
    void finished();

private:
    enum class State { head, upload, discard, closing };

    void onReadable();
    void readHead();
    void answerRequest(const MediaRequest& request);
    void beginUpload(const MediaRequest& request);
    void readBody();
    void completeUpload();
    // Writes the answer; with a body still coming (or close) the connection then closes.
    void answer(int status, const QByteArray& contentType = {}, const QByteArray& body = {},
                bool close = false);
    void close();
    void waitForRequest();
    bool spaceLeftFor(qint64 bytes) const;

    QTcpSocket* socket_;
    const WifiTransferSetup& setup_;
    QTimer deadline_;
    State state_ = State::head;
    QByteArray in_;
    bool keepAlive_ = true;
    qint64 bodyLeft_ = 0;
    int discardStatus_ = 0; // the answer after a dropped body
    QString folder_;
    qint64 sinceSpaceCheck_ = 0;
    bool awaitingContinue_ = false; // a 100-continue is asked for and not yet given
    std::unique_ptr<WifiTransferUpload> upload_;
    bool closed_ = false;
};
