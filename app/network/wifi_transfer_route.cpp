/*
 * Sorts a request by its path segments first and its method second. The order matters: the favicon
 * is recognised before the token check, and methods are looked at only once the token has matched.
 */
#include "app/network/wifi_transfer_route.h"

#include <QByteArray>
#include <QList>

namespace {

// Equal texts, in a time that does not tell how much of a guess was right.
bool sameToken(QByteArrayView guess, QByteArrayView token) {
    if (token.isEmpty() || guess.size() != token.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < token.size(); ++i) {
        // Differences are gathered over the full length rather than returning at the first wrong
        // byte.
        difference |= static_cast<unsigned char>(guess[i] ^ token[i]);
    }
    return difference == 0;
}

} // namespace

WifiTransferRoute wifiTransferRoute(QByteArrayView method, QByteArrayView path,
                                    QByteArrayView token) {
    if (!path.startsWith('/')) {
        return WifiTransferRoute::forbidden;
    }
    // "/abc/" splits into "abc" and "", and "/" into a single "", so segments[0] exists.
    const QList<QByteArray> segments = path.sliced(1).toByteArray().split('/');
    if (segments.size() == 1 && segments[0] == "favicon.ico") {
        return WifiTransferRoute::favicon;
    }
    if (!sameToken(segments[0], token)) {
        return WifiTransferRoute::forbidden;
    }
    if (method == "GET" &&
        (segments.size() == 1 || (segments.size() == 2 && segments[1].isEmpty()))) {
        return WifiTransferRoute::page;
    }
    if (method == "PUT" && segments.size() == 2 && segments[1] == "upload") {
        return WifiTransferRoute::upload;
    }
    return WifiTransferRoute::notFound;
}
