/*
 * Runs one HTTP request as a coroutine that waits for a single signal, decided(). Handlers on the
 * reply and on three timers collect the status and body and settle on a Stop (a refused status or
 * a failure), or on none when the reply finishes; the code after the wait turns that into the
 * result. The time limits follow each other: openTime for sending, headTime for the final head,
 * bodyTime for the body.
 */
#include "app/player/subtitle_exchange.h"

#include <qcoro/qcorosignal.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <optional>

namespace {

constexpr int kMaxRedirects = 5;

// The scheme is lowered before the lookup, so the list must be in lower case; an address without a
// host is refused.
bool allowedAddress(const QUrl& url, const QStringList& schemes) {
    return url.isValid() && !url.host().isEmpty() && schemes.contains(url.scheme().toLower());
}

struct Stop {
    SubtitleExchangeResult::Outcome outcome;
    QString reason;
};

} // namespace

// Takes the request by value: the handlers refer to it across the wait, when the caller's own may
// be gone.
QCoro::Task<SubtitleExchangeResult> SubtitleExchange::run(SubtitleExchangeRequest request) {
    using Outcome = SubtitleExchangeResult::Outcome;
    SubtitleExchangeResult result;
    if (!allowedAddress(request.url, request.schemes)) {
        result.reason = QStringLiteral("the address is not one to fetch");
        co_return result;
    }

    // Declared before the client, so the reply's handlers never outlive what they touch.
    std::optional<Stop> stop;
    bool headArrived = false;
    SubtitleExchange exchange;
    QTimer openTime;
    QTimer headTime;
    QTimer bodyTime;
    for (QTimer* timer : {&openTime, &headTime, &bodyTime}) {
        timer->setSingleShot(true);
    }
    QNetworkAccessManager client;

    QNetworkRequest message(request.url);
    // Each redirect waits until redirectAllowed() is emitted, so the handler below can check its
    // target first.
    message.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    message.setMaximumRedirectsAllowed(kMaxRedirects);
    for (const auto& [name, value] : request.headers) {
        message.setRawHeader(name, value);
    }
    // The reply is a child of the client and is deleted with it on return.
    QNetworkReply* reply = client.sendCustomRequest(message, request.method, request.body);

    // Ends the wait from the next turn of the event loop, never from inside the reply's signals;
    // the first decision wins.
    const auto decide = [&](std::optional<Stop> outcome) {
        if (!stop) {
            stop = std::move(outcome);
        }
        QMetaObject::invokeMethod(&exchange, &SubtitleExchange::decided, Qt::QueuedConnection);
    };
    const auto fail = [&](const QString& reason) { decide(Stop{Outcome::Failed, reason}); };

    QObject::connect(reply, &QNetworkReply::redirected, &exchange, [&](const QUrl& target) {
        if (allowedAddress(target, request.schemes)) {
            Q_EMIT reply->redirectAllowed();
        } else {
            fail(QStringLiteral("a redirect to a refused address"));
        }
    });
    // Qt tells of a sent request only on some roads (not for every plain GET): until it does,
    // the head's limit runs from the start, after the time to connect and send.
    QObject::connect(reply, &QNetworkReply::requestSent, &exchange, [&] {
        openTime.stop();
        if (!headArrived) {
            headTime.start(request.headLimit);
        }
    });
    QObject::connect(&openTime, &QTimer::timeout, &exchange, [&] {
        // Without requestSent, a silent server gets both limits in turn: 15 s + 15 s = 30 s with
        // the defaults.
        if (!headArrived) {
            headTime.start(request.headLimit);
        }
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &exchange, [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool redirecting =
            reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid() &&
            status >= 300 && status < 400;
        // Heads of redirects are passed over, so the status and the body limit belong to the final
        // answer; a 304 without a target counts as one.
        if (stop || status <= 0 || redirecting || headArrived) {
            return;
        }
        headArrived = true;
        result.status = status;
        openTime.stop();
        headTime.stop();
        if (!request.wantsBody(status)) {
            decide(Stop{Outcome::StatusRefused, QString()});
        } else {
            bodyTime.start(request.bodyLimit);
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &exchange, [&] {
        // Bytes that come before a head is accepted stay in the reply for a later readAll().
        if (stop || !headArrived) {
            return;
        }
        result.body += reply->readAll();
        // A body of exactly maxBody bytes passes; one byte more fails.
        if (result.body.size() > request.maxBody) {
            fail(QStringLiteral("the answer is longer than allowed"));
        }
    });
    QObject::connect(&headTime, &QTimer::timeout, &exchange,
                     [&] { fail(QStringLiteral("no answer in time")); });
    QObject::connect(&bodyTime, &QTimer::timeout, &exchange,
                     [&] { fail(QStringLiteral("the answer took too long")); });
    QObject::connect(reply, &QNetworkReply::finished, &exchange, [&] { decide(std::nullopt); });
    openTime.start(request.openLimit);
    co_await qCoro(&exchange, &SubtitleExchange::decided);

    if (stop) {
        result.outcome = stop->outcome;
        result.reason = stop->reason;
        if (result.outcome != Outcome::Complete) {
            result.body.clear();
        }
        co_return result;
    }
    // Qt reports statuses such as 404 as errors too, so even when wantsBody takes them the outcome
    // is Failed, with the status still set.
    if (reply->error() != QNetworkReply::NoError) {
        result.reason = reply->errorString();
        result.body.clear();
        co_return result;
    }
    // The reply can finish before the handler has taken a head, so the status is read and put to
    // wantsBody here.
    if (result.status <= 0) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (result.status > 0 && !request.wantsBody(result.status)) {
            result.outcome = Outcome::StatusRefused;
            co_return result;
        }
    }
    // Takes what is still unread in the reply, so the cap is checked again.
    result.body += reply->readAll();
    if (result.body.size() > request.maxBody) {
        result.reason = QStringLiteral("the answer is longer than allowed");
        result.body.clear();
        co_return result;
    }
    result.outcome = Outcome::Complete;
    co_return result;
}
