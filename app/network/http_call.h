#pragma once

// One HTTP exchange of the network sources over a network client made for it and destroyed with
// it on every way out (which aborts whatever still runs), with a limit on each step. UI thread
// (the thread whose event loop runs the task).

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

struct HttpCallOptions {
    QByteArray verb = QByteArrayLiteral("GET");
    QByteArray body;
    // Sent as given; a header whose name or value holds CR, LF or NUL is left out.
    QList<QPair<QByteArray, QByteArray>> headers;
    // Qt's default policy (same or safer scheme) when true; else a redirect is the answer.
    bool followRedirects = true;
    // Idle time: connecting, the wait for the headers, each gap in the body.
    std::chrono::milliseconds step{12000};
    // The whole exchange, from the start.
    std::optional<std::chrono::milliseconds> wholeLimit;
    // The wait for the headers, from the start.
    std::optional<std::chrono::milliseconds> headersLimit;
    // The whole body, from the headers on.
    std::optional<std::chrono::milliseconds> bodyLimit;
    // The TLS settings of the request; none keeps the default configuration (system CAs, full
    // verification).
    std::optional<QSslConfiguration> ssl;
    // Reading stops once the body reaches this size.
    qint64 maxBody = 16 * 1024 * 1024;
    // What the network stack buffers ahead of the reads.
    qint64 readBuffer = 64 * 1024;
    // A status for which this returns false ends the exchange at the headers, without the body.
    std::function<bool(int status)> wantsBody = [](int) { return true; };
};

struct HttpCallResult {
    enum class Outcome {
        // The whole body arrived.
        Complete,
        // The body reached maxBody; what arrived is kept (the chunk that crossed the line too).
        Cut,
        // wantsBody refused the status.
        StatusRefused,
        // Nothing moved for `step`.
        IdleTimeout,
        // wholeLimit or bodyLimit ran out.
        TooLong,
        // A network failure (refused connection, a refused redirect...): see errorText.
        Failed,
    };

    Outcome outcome = Outcome::Failed;
    // The HTTP status, 0 when none arrived.
    int status = 0;
    QByteArray body;
    QString errorText;
};

class HttpCall : public QObject {
    Q_OBJECT

public:
    static QCoro::Task<HttpCallResult> run(QUrl url, HttpCallOptions options);

Q_SIGNALS:
    // The outcome is known (emitted from a clean turn of the event loop).
    void decided();

private:
    HttpCall() = default;
};
