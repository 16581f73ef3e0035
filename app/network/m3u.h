#pragma once

// Extended M3U (IPTV) channel lists: telling whether an address may be one, fetching its text and
// reading its channels. Static. fetch() runs on the calling thread's event loop (the UI thread);
// the other operations are pure and may run on any thread.

#include "app/network/m3u_channel.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <chrono>
#include <optional>

// The limits of one fetch; tests shrink them.
struct M3uFetchLimits {
    // Connecting, the wait for the answer's headers and every gap between two chunks of the body.
    std::chrono::milliseconds step{12000};
    // The whole fetch: a server that drips a byte just inside each gap is still cut off.
    std::chrono::milliseconds total{60000};
    // Reading stops once this much has arrived; the chunk that crossed the line is kept.
    qint64 maxBytes = 16 * 1024 * 1024;
    // What the network stack buffers ahead of our reads.
    qint64 readBuffer = 64 * 1024;
};

class M3u {
public:
    using Headers = QMap<QString, QString>;

    // http or https, and a path ending in ".m3u" or ".m3u8" (any case) or a query parameter
    // "type" starting with "m3u" (any case): type=m3u, type=m3u_plus.
    static bool mightBeList(const QUrl& uri);

    // The list's text (UTF-8, malformed sequences replaced), fetched with the given request
    // headers over a network client of its own. Only http and https addresses are fetched.
    // Fails with M3uException: "HTTP <code>" for a status of 400 or more (before the body is
    // read), a time-out, or the network failure's text.
    static QCoro::Task<QString> fetch(QUrl uri, Headers headers, M3uFetchLimits limits = {});

    // The channels of the list, in list order; base resolves relative entries. Never fails:
    // unusable lines are skipped. An HLS media playlist, and a text whose first non-empty line is
    // neither a "#" line nor an absolute address (an HTML page, a JSON answer), give none.
    static QList<M3uChannel> parse(const QString& text, const QUrl& base);

    // The text holds "#EXT-X-" (an HLS playlist, which is a stream rather than a list).
    static bool isHls(QStringView text);

    // The trimmed value of the first name="..." in the line (case-sensitive, no double quote
    // inside the value), or none when absent or empty.
    static std::optional<QString> attribute(QStringView line, QStringView name);

    // The index of the first comma outside double quotes in the line, or -1.
    static qsizetype nameComma(QStringView line);
};
