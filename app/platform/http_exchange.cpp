#include "app/platform/http_exchange.h"

#include <qcoro/qcorosignal.h>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

using Outcome = HttpExchangeResult::Outcome;
using Step = HttpExchangeResult::Step;
using Redirects = HttpExchangeRequest::Redirects;
using Overflow = HttpExchangeRequest::Overflow;

constexpr int kMaxVerifiedRedirects = 5;

bool isSafeHeaderText(const QByteArray& text) {
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

bool allowedAddress(const QUrl& url, const QStringList& schemes) {
    return schemes.isEmpty() ||
           (url.isValid() && !url.host().isEmpty() && schemes.contains(url.scheme().toLower()));
}

// Qt reports statuses of 400 and above as content and server errors (400 itself as an invalid
// operation of the protocol); with a status they are answers like any other. Errors of the
// connection or the protocol are failures, also after a status arrived (a body cut short).
bool isAnswer(QNetworkReply::NetworkError error, int status) {
    return error == QNetworkReply::NoError ||
           (error == QNetworkReply::ProtocolInvalidOperationError && status == 400) ||
           (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

struct Stop {
    Outcome outcome;
    std::optional<Step> step;
    QString text;
};

} // namespace

QCoro::Task<HttpExchangeResult> HttpExchange::run(HttpExchangeRequest request) {
    HttpExchangeResult result;
    if (!allowedAddress(request.url, request.schemes)) {
        result.errorText = QStringLiteral("the address is not one to fetch");
        co_return result;
    }

    // Destroyed last, which aborts whatever still runs. By then `exchange`, the context of every
    // handler below, is gone, so no handler runs while the client tears the reply down.
    QNetworkAccessManager client;
    std::optional<Stop> stop;
    bool settled = false;
    bool headArrived = false;
    HttpExchange exchange;
    // Precise: a coarse timer may fire 5 % off, 300 ms on a 6 s step.
    QTimer sendTime;
    QTimer headTime;
    QTimer bodyTime;
    QTimer wholeTime;
    for (QTimer* timer : {&sendTime, &headTime, &bodyTime, &wholeTime}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }

    QNetworkRequest message(request.url);
    if (request.idleLimit) {
        message.setTransferTimeout(int(request.idleLimit->count()));
    }
    switch (request.redirects) {
    case Redirects::Answer:
        message.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        break;
    case Redirects::Follow:
        break;
    case Redirects::Verify:
        message.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
        message.setMaximumRedirectsAllowed(kMaxVerifiedRedirects);
        break;
    }
    if (request.ssl) {
        message.setSslConfiguration(*request.ssl);
    }
    if (request.direct) {
        client.setProxy(QNetworkProxy::NoProxy);
        message.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        message.setRawHeader("Accept-Encoding", "identity");
    }
    for (const auto& [name, value] : request.headers) {
        if (!name.isEmpty() && isSafeHeaderText(name) && isSafeHeaderText(value)) {
            message.setRawHeader(name, value);
        }
    }
    QNetworkReply* reply = nullptr;
    if (request.body) {
        message.setHeader(QNetworkRequest::ContentLengthHeader, request.body->size());
        reply = client.sendCustomRequest(message, request.method, *request.body);
    } else if (request.method == "GET") {
        reply = client.get(message);
    } else {
        // No empty upload either: Qt would then not tell that the request was sent.
        reply = client.sendCustomRequest(message, request.method);
    }
    if (request.readBuffer > 0) {
        reply->setReadBufferSize(request.readBuffer);
    }

    // The first decision holds. The wait ends from the next turn of the event loop, never from
    // inside the reply's signals.
    const auto decide = [&](std::optional<Stop> outcome) {
        if (settled) {
            return;
        }
        settled = true;
        stop = std::move(outcome);
        QMetaObject::invokeMethod(&exchange, &HttpExchange::decided, Qt::QueuedConnection);
    };
    const auto timedOut = [&](Step step) { decide(Stop{Outcome::TimedOut, step, QString()}); };
    const auto startHead = [&] {
        if (!headArrived && request.headLimit && !request.headLimitFromStart) {
            headTime.start(*request.headLimit);
        }
    };
    // The response head: once, and not a redirect that is being followed.
    const auto takeHead = [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool redirecting =
            request.redirects != Redirects::Answer && status >= 300 && status < 400 &&
            reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
        if (settled || headArrived || status <= 0 || redirecting) {
            return;
        }
        headArrived = true;
        result.status = status;
        if (status >= 300 && status < 400) {
            result.redirectTarget = QUrl::fromEncoded(reply->rawHeader("Location"));
        }
        sendTime.stop();
        headTime.stop();
        if (!request.wantsBody(status)) {
            // The reply goes with the client. Aborting it here would have Qt report its own
            // error for the status a second time.
            decide(Stop{Outcome::StatusRefused, std::nullopt, QString()});
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (request.overflow == Overflow::Fail && length.isValid() &&
            length.toLongLong() > request.maxBody) {
            decide(Stop{Outcome::TooLarge, std::nullopt, QString()});
            return;
        }
        if (request.bodyLimit) {
            bodyTime.start(*request.bodyLimit);
        }
    };
    // Reads what arrived; true once the body has passed the cap.
    const auto readBody = [&] {
        if (request.overflow == Overflow::Cut) {
            result.body += reply->readAll();
            return result.body.size() >= request.maxBody;
        }
        result.body += reply->read(request.maxBody + 1 - result.body.size());
        return result.body.size() > request.maxBody;
    };

    if (request.redirects == Redirects::Verify) {
        QObject::connect(reply, &QNetworkReply::redirected, &exchange, [&](const QUrl& target) {
            if (allowedAddress(target, request.schemes)) {
                Q_EMIT reply->redirectAllowed();
            } else {
                decide(Stop{Outcome::Failed, std::nullopt,
                            QStringLiteral("a redirect to a refused address")});
            }
        });
    }
    // Sent again after each redirect: each hop's head has its own limit.
    QObject::connect(reply, &QNetworkReply::requestSent, &exchange, [&] {
        sendTime.stop();
        startHead();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &exchange, takeHead);
    QObject::connect(reply, &QNetworkReply::readyRead, &exchange, [&] {
        takeHead();
        if (settled || !headArrived) {
            return;
        }
        if (readBody()) {
            decide(Stop{request.overflow == Overflow::Cut ? Outcome::Cut : Outcome::TooLarge,
                        std::nullopt, QString()});
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &exchange, [&] { decide(std::nullopt); });
    QObject::connect(&sendTime, &QTimer::timeout, &exchange, [&] {
        if (request.sendLimitStartsHead) {
            startHead();
        } else {
            timedOut(Step::Send);
        }
    });
    QObject::connect(&headTime, &QTimer::timeout, &exchange, [&] { timedOut(Step::Head); });
    QObject::connect(&bodyTime, &QTimer::timeout, &exchange, [&] { timedOut(Step::Body); });
    QObject::connect(&wholeTime, &QTimer::timeout, &exchange, [&] { timedOut(Step::Whole); });
    if (request.sendLimit) {
        sendTime.start(*request.sendLimit);
    }
    if (request.wholeLimit) {
        wholeTime.start(*request.wholeLimit);
    }
    if (request.headLimitFromStart && request.headLimit) {
        headTime.start(*request.headLimit);
    }
    co_await qCoro(&exchange, &HttpExchange::decided);

    const auto ended = [&](Outcome outcome, QString text = QString()) {
        result.outcome = outcome;
        result.errorText = std::move(text);
        if (outcome != Outcome::Complete && outcome != Outcome::Cut) {
            result.body.clear();
        }
        return result;
    };
    if (stop) {
        result.timedOut = stop->step;
        co_return ended(stop->outcome, stop->text);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (result.status <= 0) {
        result.status = status.toInt();
    }
    if (result.status > 0 && !request.wantsBody(result.status)) {
        co_return ended(Outcome::StatusRefused);
    }
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::OperationCanceledError) {
        // Nothing here aborts the reply: the idle limit did.
        co_return ended(Outcome::IdleTimeout);
    }
    const bool over = readBody();
    if (over && request.overflow == Overflow::Fail) {
        co_return ended(Outcome::TooLarge);
    }
    if (!status.isValid() || !isAnswer(error, result.status)) {
        co_return ended(Outcome::Failed, reply->errorString());
    }
    co_return ended(over ? Outcome::Cut : Outcome::Complete);
}
