#pragma once

// One HTTP exchange of the subtitle search: its own network client, made for the exchange and
// destroyed with it on every way out (which drops its connections), a time limit on each step
// (sending the request, the response head, the body), a cap on the body, and redirects followed
// only to the allowed schemes. Request headers are never logged (they carry the API key). UI
// thread (the thread whose event loop runs the task).

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>

struct SubtitleExchangeRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The schemes the address and every redirect may have (lower case).
    QStringList schemes{QStringLiteral("https")};
    // Connecting and sending the request; then the response head; then the whole body.
    std::chrono::milliseconds openLimit{15000};
    std::chrono::milliseconds headLimit{15000};
    std::chrono::milliseconds bodyLimit{15000};
    // A longer body fails the exchange.
    qint64 maxBody = 4 * 1024 * 1024;
    // A status for which this is false ends the exchange at the head, without its body.
    std::function<bool(int status)> wantsBody = [](int) { return true; };
};

struct SubtitleExchangeResult {
    enum class Outcome {
        // The whole body arrived.
        Complete,
        // The head carried a status wantsBody refused.
        StatusRefused,
        // No connection, a broken transfer, a refused redirect or address, a time limit, a body
        // over the cap: see reason.
        Failed,
    };

    Outcome outcome = Outcome::Failed;
    // The HTTP status, 0 when none arrived.
    int status = 0;
    QByteArray body;
    // Why it failed, for the debug log (never a header or the address's query).
    QString reason;
};

class SubtitleExchange : public QObject {
    Q_OBJECT

public:
    static QCoro::Task<SubtitleExchangeResult> run(SubtitleExchangeRequest request);

Q_SIGNALS:
    // The outcome is known (emitted from a clean turn of the event loop).
    void decided();

private:
    SubtitleExchange() = default;
};
