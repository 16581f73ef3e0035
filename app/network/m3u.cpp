/*
 * Judges from an address alone whether it may lead to a list, and downloads a list's text. fetch()
 * puts its limits and headers into one HttpExchange request, then turns the outcome into either
 * text or an M3uException.
 */
#include "app/network/m3u.h"

#include "app/network/m3u_exception.h"
#include "app/platform/http_exchange.h"
#include "app/platform/media_input_check.h"

#include <QUrlQuery>

namespace {
// The 'g' format drops trailing zeros: 12000 ms gives "12 s" and 1500 ms gives "1.5 s".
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
    // Reached only when the path does not tell: /get?type=M3U_Plus is lower-cased to m3u_plus and
    // passes the prefix test.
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
    HttpExchangeRequest request;
    request.url = std::move(uri);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        request.headers.append({it.key().toUtf8(), it.value().toUtf8()});
    }
    request.redirects = HttpExchangeRequest::Redirects::Follow;
    request.idleLimit = limits.step;
    // A server that drips a byte just inside each gap would otherwise hold the caller forever.
    request.wholeLimit = limits.total;
    request.maxBody = limits.maxBytes;
    // A list over maxBytes is shortened rather than refused, and comes back below as Cut.
    request.overflow = HttpExchangeRequest::Overflow::Cut;
    request.readBuffer = limits.readBuffer;
    // An error page's body is of no use here, so from 400 on only the status is wanted.
    request.wantsBody = [](int status) { return status < 400; };
    const HttpExchangeResult result = co_await HttpExchange::run(std::move(request));
    switch (result.outcome) {
    case HttpExchangeResult::Outcome::Complete:
    // A cut text is still returned: parse() goes line by line, so the channels before the cut stay
    // readable.
    case HttpExchangeResult::Outcome::Cut:
        co_return QString::fromUtf8(result.body);
    case HttpExchangeResult::Outcome::StatusRefused:
        throw M3uException(QStringLiteral("HTTP ") + QString::number(result.status));
    case HttpExchangeResult::Outcome::IdleTimeout:
        throw M3uException(QStringLiteral("Timed out: nothing arrived for ") +
                           seconds(limits.step));
    case HttpExchangeResult::Outcome::TimedOut:
        throw M3uException(QStringLiteral("Timed out: the list took longer than ") +
                           seconds(limits.total));
    // Both leave the switch for the throw below, which passes on the exchange's own error text.
    case HttpExchangeResult::Outcome::TooLarge:
    case HttpExchangeResult::Outcome::Failed:
        break;
    }
    throw M3uException(result.errorText);
}
