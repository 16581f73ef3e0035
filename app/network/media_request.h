#pragma once

// The head of one HTTP/1.x request to the local media server, read from the bytes a client on
// the LAN sent: the request line and the header fields (names lower-cased). The reader is
// strict where laxness would let a client smuggle a second request past us (folded lines, a
// space before the colon, bytes that are not printable, an unknown version) and gives none for
// such a head; the server answers it with 400 and closes. Plain value; any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

#include <optional>

struct MediaRequest {
    QByteArray method;
    QByteArray target;
    int minorVersion = 1; // HTTP/1.0 or HTTP/1.1
    QList<QPair<QByteArray, QByteArray>> headers;

    // The field's value, repeated fields joined with ", "; none when absent.
    std::optional<QByteArray> header(QByteArrayView name) const;
    // Whether the connection stays open after the answer (HTTP/1.1 unless "close", HTTP/1.0 only
    // with "keep-alive").
    bool keepAlive() const;
    // A body follows the head (a length above 0 or any transfer coding). The server reads no
    // bodies, so it closes the connection after answering such a request.
    bool hasBody() const;
    // The path of the target without its query and fragment; the absolute form loses its scheme
    // and authority. Empty for a target that names no path ("*").
    QByteArray path() const;
    // The path's first segment, undecoded ("a" of "/a/b").
    QByteArray firstSegment() const;

    // The length of the head at the start of buffer, its blank line included (empty lines before
    // the request line count as part of it); none while no blank line has arrived.
    static std::optional<qsizetype> headLength(QByteArrayView buffer);
    // The request of a complete head as headLength() measured it; none when it is malformed.
    static std::optional<MediaRequest> parse(QByteArrayView head);
};
