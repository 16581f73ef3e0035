#pragma once

// One HTTP exchange on a network client made for it and destroyed with it on every way out
// (which aborts whatever still runs and drops its connections), with the limits its caller sets:
// the time of each step (sending the request, the response head, the body), of the whole
// exchange and of any idle gap, a cap on the body, and which redirects, if any, are followed.
// Request headers are never logged. UI thread (the thread whose event loop runs the task).

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

struct HttpExchangeRequest {
    enum class Redirects {
        // The redirect is the answer, with its own status and body.
        Answer,
        // Qt's default policy: to the same or a safer scheme.
        Follow,
        // Up to five, each only to an address `schemes` allows; another fails the exchange.
        Verify,
    };
    // What happens to a body that passes maxBody.
    enum class Overflow {
        // Reading stops once the body reaches maxBody; what arrived is kept (the chunk that
        // crossed the line too) and the outcome is Cut.
        Cut,
        // The exchange fails as TooLarge: at the head when its Content-Length announces more,
        // else once the bytes pass the cap.
        Fail,
    };

    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    // Sent as given; a header with an empty name, or whose name or value holds CR, LF or NUL, is
    // left out.
    QList<QPair<QByteArray, QByteArray>> headers;
    // Uploaded with the method, its length announced. Without one, a GET goes as a plain get and
    // any other method with no upload at all.
    std::optional<QByteArray> body;
    Redirects redirects = Redirects::Answer;
    // When not empty: the schemes (lower case) the address, and with Verify every redirect, may
    // have; an address without a host never goes out either.
    QStringList schemes;
    // A peer on the local network: no proxy, no compression asked for (Qt would inflate it past
    // any size a Content-Length announced), never an answer from a cache.
    bool direct = false;

    // From the start until Qt tells that the request went out.
    std::optional<std::chrono::milliseconds> sendLimit;
    // Qt tells of a sent request only on some roads (not after an empty upload): when set, a
    // send limit that runs out starts the head's limit instead of failing.
    bool sendLimitStartsHead = false;
    // From the request sent until the response head.
    std::optional<std::chrono::milliseconds> headLimit;
    // When set, the head's limit runs from the start instead (connecting and TLS included).
    bool headLimitFromStart = false;
    // From the response head until the end of the body.
    std::optional<std::chrono::milliseconds> bodyLimit;
    // The whole exchange, from the start.
    std::optional<std::chrono::milliseconds> wholeLimit;
    // The longest time nothing moves: connecting, the wait for the head, each gap in the body.
    std::optional<std::chrono::milliseconds> idleLimit;

    qint64 maxBody = 16 * 1024 * 1024;
    Overflow overflow = Overflow::Fail;
    // What the network stack buffers ahead of the reads; 0 for no limit.
    qint64 readBuffer = 0;
    // A status for which this is false ends the exchange at the head, without its body.
    std::function<bool(int status)> wantsBody = [](int) { return true; };
    // The TLS settings of the request; none keeps the default (system CAs, full verification).
    std::optional<QSslConfiguration> ssl;
};

struct HttpExchangeResult {
    enum class Outcome {
        // The whole body arrived.
        Complete,
        // The body reached maxBody with Overflow::Cut; what arrived is kept.
        Cut,
        // wantsBody refused the status.
        StatusRefused,
        // Nothing moved for idleLimit.
        IdleTimeout,
        // A step's limit or the whole limit ran out: see timedOut.
        TimedOut,
        // The body passed maxBody with Overflow::Fail.
        TooLarge,
        // No connection, a broken transfer, a refused redirect or address: see errorText.
        Failed,
    };
    enum class Step { Send, Head, Body, Whole };

    Outcome outcome = Outcome::Failed;
    // The HTTP status, 0 when none arrived. Statuses Qt reports as content or server errors
    // (403, 404, 500...) are answers like any other.
    int status = 0;
    // Kept when Complete or Cut, else empty.
    QByteArray body;
    // With a 3xx status that is answered, not followed: its Location as sent (maybe relative).
    QUrl redirectTarget;
    // With TimedOut: the limit that ran out.
    std::optional<Step> timedOut;
    // With Failed: why (never a header).
    QString errorText;
};

class HttpExchange : public QObject {
    Q_OBJECT

public:
    static QCoro::Task<HttpExchangeResult> run(HttpExchangeRequest request);

Q_SIGNALS:
    // The outcome is known (emitted from a clean turn of the event loop).
    void decided();

private:
    HttpExchange() = default;
};
