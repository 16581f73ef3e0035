#pragma once

// One HTTP exchange of a UPnP call on a client of its own: no proxy, no redirect followed, no
// compression asked for. Each step has its own time limit, measured by our own timer (Qt's
// transfer time-out only measures idle time, so a peer that trickles bytes would never hit it):
// connecting and sending, then the response headers, then the whole body. A body longer than the
// given limit fails at once by its Content-Length, else when the bytes pass the limit. The
// client and its connection are torn down when the exchange is destroyed, whatever the step.
// UI thread (any thread with an event loop, as long as it stays on it).

#include "app/network/upnp_arguments.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkReply;

class UpnpHttpExchange : public QObject {
    Q_OBJECT
public:
    UpnpHttpExchange(QByteArray method, QUrl url, UpnpHeaders headers,
                     std::optional<QByteArray> body, qint64 maxBytes,
                     std::chrono::milliseconds stepLimit);
    ~UpnpHttpExchange() override;

    // Sends the request; done() follows once, possibly before start() returns.
    void start();

    bool isDone() const { return step_ == Step::Done; }
    // Set when the exchange failed before a whole response arrived.
    const std::optional<QString>& failure() const { return failure_; }
    int status() const { return status_; }
    const QByteArray& body() const { return body_; }

Q_SIGNALS:
    void done();

private:
    enum class Step { Idle, Sending, Headers, Body, Done };

    void enter(Step step);
    void onHeaders();
    void onReadyRead();
    void onFinished();
    void onTimeout();
    void fail(QString failure);
    void finish();

    QByteArray method_;
    QUrl url_;
    UpnpHeaders headers_;
    std::optional<QByteArray> requestBody_;
    qint64 maxBytes_;
    std::chrono::milliseconds stepLimit_;

    QNetworkAccessManager manager_;
    QNetworkReply* reply_ = nullptr; // a child of manager_
    QTimer timer_;
    Step step_ = Step::Idle;
    std::optional<QString> failure_;
    int status_ = 0;
    QByteArray body_;
};
