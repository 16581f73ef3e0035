#include "app/network/http_call.h"

#include <qcoro/qcorosignal.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
bool isSafeHeaderText(const QByteArray& text) {
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}
} // namespace

QCoro::Task<HttpCallResult> HttpCall::run(QUrl url, HttpCallOptions options) {
    // Destroyed last, which aborts whatever still runs. By then `call`, the context of every
    // handler below, is gone, so no handler runs while the client tears the reply down.
    QNetworkAccessManager client;
    HttpCallResult result;
    std::optional<HttpCallResult::Outcome> stop;
    bool settled = false;
    HttpCall call;
    // Precise: a coarse timer may fire up to 5 % early.
    QTimer whole;
    whole.setSingleShot(true);
    whole.setTimerType(Qt::PreciseTimer);
    QTimer bodyTime;
    bodyTime.setSingleShot(true);
    bodyTime.setTimerType(Qt::PreciseTimer);
    QTimer headersTime;
    headersTime.setSingleShot(true);
    headersTime.setTimerType(Qt::PreciseTimer);

    QNetworkRequest request(url);
    request.setTransferTimeout(int(options.step.count()));
    if (!options.followRedirects) {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
    }
    if (options.ssl) {
        request.setSslConfiguration(*options.ssl);
    }
    for (const auto& [name, value] : options.headers) {
        if (!name.isEmpty() && isSafeHeaderText(name) && isSafeHeaderText(value)) {
            request.setRawHeader(name, value);
        }
    }
    QNetworkReply* reply = options.verb == "GET"
                               ? client.get(request)
                               : client.sendCustomRequest(request, options.verb, options.body);
    reply->setReadBufferSize(options.readBuffer);

    // The first decision holds. The wait ends from the next turn of the event loop, never from
    // inside the reply's signals.
    const auto decide = [&](std::optional<HttpCallResult::Outcome> outcome) {
        if (settled) {
            return;
        }
        settled = true;
        stop = outcome;
        QMetaObject::invokeMethod(&call, &HttpCall::decided, Qt::QueuedConnection);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &call, [&] {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (settled || result.status <= 0) {
            return;
        }
        headersTime.stop();
        if (!options.wantsBody(result.status)) {
            // The reply goes with the client. Aborting it here would have Qt report its own
            // error for the status a second time.
            decide(HttpCallResult::Outcome::StatusRefused);
        } else if (options.bodyLimit && !bodyTime.isActive()) {
            bodyTime.start(*options.bodyLimit);
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &call, [&] {
        if (settled) {
            return;
        }
        result.body += reply->readAll();
        if (result.body.size() >= options.maxBody) {
            decide(HttpCallResult::Outcome::Cut);
        }
    });
    for (QTimer* timer : {&whole, &bodyTime, &headersTime}) {
        QObject::connect(timer, &QTimer::timeout, &call,
                         [&] { decide(HttpCallResult::Outcome::TooLong); });
    }
    QObject::connect(reply, &QNetworkReply::finished, &call, [&] { decide(std::nullopt); });
    if (options.wholeLimit) {
        whole.start(*options.wholeLimit);
    }
    if (options.headersLimit) {
        headersTime.start(*options.headersLimit);
    }
    co_await qCoro(&call, &HttpCall::decided);

    if (stop) {
        result.outcome = *stop;
        co_return result;
    }
    if (result.status <= 0) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    if (result.status > 0 && !options.wantsBody(result.status)) {
        result.outcome = HttpCallResult::Outcome::StatusRefused;
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        // Nothing here aborts the reply: the transfer limit did.
        result.outcome = HttpCallResult::Outcome::IdleTimeout;
    } else if (reply->error() != QNetworkReply::NoError) {
        result.outcome = HttpCallResult::Outcome::Failed;
        result.errorText = reply->errorString();
    } else {
        result.body += reply->readAll();
        result.outcome = result.body.size() >= options.maxBody ? HttpCallResult::Outcome::Cut
                                                               : HttpCallResult::Outcome::Complete;
    }
    co_return result;
}
