/*
 * Runs one request through the steps Sending, Headers and Body to Done, driven by the reply's
 * signals and one timer. Every ending of a started exchange short of destruction goes through
 * finish(), and the handlers ignore what comes once step_ is Done. An object carries one request:
 * nothing resets body_ or failure_ for a second start(). After done(), read failure() first:
 * without one, status() and body() hold the answer; with one, the body may be only a part.
 */
#include "app/network/upnp_http_exchange.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

UpnpHttpExchange::UpnpHttpExchange(QByteArray method, QUrl url, UpnpHeaders headers,
                                   std::optional<QByteArray> body, qint64 maxBytes,
                                   std::chrono::milliseconds stepLimit)
    : method_(std::move(method)), url_(std::move(url)), headers_(std::move(headers)),
      requestBody_(std::move(body)), maxBytes_(maxBytes), stepLimit_(stepLimit) {
    manager_.setProxy(QNetworkProxy::NoProxy);
    manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    timer_.setSingleShot(true);
    // A coarse timer may fire 5 % off, 300 ms on a 6 s step.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &UpnpHttpExchange::onTimeout);
}

UpnpHttpExchange::~UpnpHttpExchange() {
    if (reply_) {
        // abort() reports finished() at once; nobody listens any more.
        reply_->disconnect(this);
        reply_->abort();
    }
}

void UpnpHttpExchange::start() {
    QNetworkRequest request(url_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Qt would otherwise ask for gzip and inflate it unasked, past any size a Content-Length
    // announced.
    request.setRawHeader("Accept-Encoding", "identity");
    // Set after the default above, and setRawHeader replaces a value of the same name, so a
    // caller's Accept-Encoding would win over identity.
    for (const auto& [name, value] : headers_) {
        request.setRawHeader(name, value);
    }
    if (requestBody_) {
        request.setHeader(QNetworkRequest::ContentLengthHeader, requestBody_->size());
    }
    enter(Step::Sending);
    // Without a body, no empty upload either: Qt would then not report the request as sent.
    reply_ = requestBody_ ? manager_.sendCustomRequest(request, method_, *requestBody_)
                          : manager_.sendCustomRequest(request, method_);
    connect(reply_, &QNetworkReply::requestSent, this, [this] {
        // A peer may answer before the whole request is out; a late requestSent must not take the
        // step back from Body.
        if (step_ == Step::Sending) {
            enter(Step::Headers);
        }
    });
    connect(reply_, &QNetworkReply::metaDataChanged, this, &UpnpHttpExchange::onHeaders);
    connect(reply_, &QNetworkReply::readyRead, this, &UpnpHttpExchange::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &UpnpHttpExchange::onFinished);
}

void UpnpHttpExchange::enter(Step step) {
    step_ = step;
    if (step == Step::Done) {
        timer_.stop();
    } else {
        // Restarts the full limit, so three steps of 6000 ms allow 18 s in all.
        timer_.start(stepLimit_);
    }
}

void UpnpHttpExchange::onHeaders() {
    // metaDataChanged can come more than once; entering Body again would give the peer a fresh
    // limit.
    if (step_ == Step::Done || step_ == Step::Body) {
        return;
    }
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > maxBytes_) {
        fail(QStringLiteral("response too large"));
        return;
    }
    enter(Step::Body);
}

void UpnpHttpExchange::onReadyRead() {
    if (step_ == Step::Done) {
        return;
    }
    // onHeaders() can fail the exchange, and reply_ is then null, so step_ is checked again before
    // reading.
    if (step_ != Step::Body) {
        onHeaders();
        if (step_ == Step::Done) {
            return;
        }
    }
    // Asks for one byte past the limit, enough to tell a full body from one too long: with a limit
    // of 100 and 90 bytes held, it reads at most 11.
    body_ += reply_->read(maxBytes_ + 1 - body_.size());
    if (body_.size() > maxBytes_) {
        fail(QStringLiteral("response too large"));
    }
}

void UpnpHttpExchange::onFinished() {
    if (step_ == Step::Done) {
        return;
    }
    // Takes the bytes still buffered, and moves a reply without a body past the headers step.
    onReadyRead();
    if (step_ == Step::Done) {
        return;
    }
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply_->error();
    // Qt reports statuses of 400 and above as content and server errors; they are answers
    // like any other. Errors of the connection or the protocol are failures, also after a
    // status arrived (a body cut short).
    const bool answered = status.isValid() && (error == QNetworkReply::NoError ||
                                               (error >= QNetworkReply::ContentAccessDenied &&
                                                error <= QNetworkReply::UnknownContentError) ||
                                               (error >= QNetworkReply::InternalServerError &&
                                                error <= QNetworkReply::UnknownServerError));
    if (!answered) {
        fail(reply_->errorString());
        return;
    }
    status_ = status.toInt();
    finish();
}

void UpnpHttpExchange::onTimeout() {
    switch (step_) {
    case Step::Sending:
        fail(QStringLiteral("timed out after %1 ms connecting to %2")
                 .arg(stepLimit_.count())
                 .arg(url_.authority()));
        break;
    case Step::Headers:
        fail(QStringLiteral("timed out after %1 ms waiting for the response of %2")
                 .arg(stepLimit_.count())
                 .arg(url_.authority()));
        break;
    case Step::Body:
        fail(QStringLiteral("timed out after %1 ms reading the response of %2")
                 .arg(stepLimit_.count())
                 .arg(url_.authority()));
        break;
    case Step::Idle:
    case Step::Done:
        break;
    }
}

void UpnpHttpExchange::fail(QString failure) {
    failure_ = std::move(failure);
    finish();
}

// The reply is disconnected first, since abort() emits finished() at once, and freed with
// deleteLater() because this can run inside one of its own signals. done() comes last, when the
// results are final; its listener must not delete the exchange on the spot, as onReadyRead() and
// onFinished() read step_ after a failure.
void UpnpHttpExchange::finish() {
    enter(Step::Done);
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    Q_EMIT done();
}
