#pragma once

// What the local media server answers to one request: the response head and the bytes of the
// file that follow it. 404 for a path outside the served token, 405 for a method other than GET
// and HEAD, 400 for a malformed head, each closing the connection; for the media, 206 with the
// one range ByteRange reads, else 200 with the whole file, and the DLNA streaming headers either
// way. Header names are written as DLNA renderers know them. Plain value; any thread.

#include "app/network/byte_range.h"
#include "app/network/media_request.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

struct MediaAnswer {
    int status = 200;
    QByteArray head;
    // The bytes of the file to send after the head; none for HEAD, errors and an empty file.
    std::optional<ByteRange> body;
    // The connection closes once the answer is out.
    bool close = false;

    // The refusal of a request that is not for the media (404, 405), or none.
    static std::optional<MediaAnswer> refusal(const MediaRequest& request, QByteArrayView token);
    // The answer for the media, a file of the given length.
    static MediaAnswer media(const MediaRequest& request, qint64 length, QByteArrayView mimeType);
    // An answer without content: a refusal (400, 404, 405), which always closes the connection,
    // so that a client without the token cannot keep a slot by asking again and again.
    static MediaAnswer empty(int status, const MediaRequest* request);
};
