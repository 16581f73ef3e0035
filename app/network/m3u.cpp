#include "app/network/m3u.h"

#include "app/network/http_call.h"
#include "app/network/m3u_exception.h"
#include "app/platform/media_input_check.h"

#include <QUrlQuery>

namespace {
QString seconds(std::chrono::milliseconds limit) {
    return QString::number(double(limit.count()) / 1000.0, 'g', 6) + QStringLiteral(" s");
}
} // namespace

bool M3u::mightBeList(const QUrl& uri) {
    const QString scheme = uri.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        return false;
    }
    const QString path = uri.path().toLower();
    if (path.endsWith(u".m3u") || path.endsWith(u".m3u8")) {
        return true;
    }
    const QUrlQuery query(uri);
    return query.hasQueryItem(QStringLiteral("type")) &&
           query.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded)
               .toLower()
               .startsWith(u"m3u");
}

QCoro::Task<QString> M3u::fetch(QUrl uri, Headers headers, M3uFetchLimits limits) {
    // The network client would also read file:, data: and qrc: addresses.
    if (!MediaInputCheck::isWebAddress(uri)) {
        throw M3uException(QStringLiteral("Only http and https lists can be fetched"));
    }
    HttpCallOptions options;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        options.headers.append({it.key().toUtf8(), it.value().toUtf8()});
    }
    options.step = limits.step;
    // A server that drips a byte just inside each gap would otherwise hold the caller forever.
    options.wholeLimit = limits.total;
    options.maxBody = limits.maxBytes;
    options.readBuffer = limits.readBuffer;
    options.wantsBody = [](int status) { return status < 400; };
    const HttpCallResult result = co_await HttpCall::run(std::move(uri), std::move(options));
    switch (result.outcome) {
    case HttpCallResult::Outcome::Complete:
    case HttpCallResult::Outcome::Cut:
        co_return QString::fromUtf8(result.body);
    case HttpCallResult::Outcome::StatusRefused:
        throw M3uException(QStringLiteral("HTTP ") + QString::number(result.status));
    case HttpCallResult::Outcome::IdleTimeout:
        throw M3uException(QStringLiteral("Timed out: nothing arrived for ") +
                           seconds(limits.step));
    case HttpCallResult::Outcome::TooLong:
        throw M3uException(QStringLiteral("Timed out: the list took longer than ") +
                           seconds(limits.total));
    case HttpCallResult::Outcome::Failed:
        break;
    }
    throw M3uException(result.errorText);
}
