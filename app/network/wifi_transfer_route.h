#pragma once

// Where a request to the Wi-Fi upload server goes, by its method and the segments of its path:
// "/favicon.ico" is not found (and not a bad request); under the token, GET of the page URL
// (with or without its trailing "/") is the page and PUT of ".../upload" an upload, anything
// else not found; every other path, the root included, is forbidden and counts as a bad
// request. The token is compared in constant time. Plain function; any thread.

#include <QByteArrayView>

enum class WifiTransferRoute { favicon, page, upload, notFound, forbidden };

// path: the request target's path, undecoded, without query or fragment.
WifiTransferRoute wifiTransferRoute(QByteArrayView method, QByteArrayView path,
                                    QByteArrayView token);
