/*
 * Composes response heads as bytes and names the part of the file to follow. The caller asks
 * refusal() first and media() only when that gives none, because media() checks neither the token
 * nor the method. The close flag and the connection header come from the same value, so the client
 * is told what the server will do.
 */
#include "app/network/media_answer.h"

#include "app/network/upnp_names.h"

namespace {

QByteArrayView reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    // A status without a case of its own goes out under this phrase, so a new one needs a case
    // above.
    default:
        return "Internal Server Error";
    }
}

// Whether the connection must close after answering the media: the client asked for it, or a
// body we do not read follows the head.
bool closes(const MediaRequest& request) {
    // On a kept connection, the unread body would be taken for the head of the next request.
    return !request.keepAlive() || request.hasBody();
}

QByteArray statusLine(int status) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status).toByteArray() + "\r\n";
}

// request is null when the head could not be parsed. HTTP/1.1 keeps connections by default, so a
// kept one needs no line there.
QByteArray connectionLine(const MediaRequest* request, bool close) {
    if (close) {
        return "connection: close\r\n";
    }
    // An HTTP/1.0 client that asked to keep the connection is told it is kept.
    return request && request->minorVersion == 0 ? "connection: keep-alive\r\n" : QByteArray();
}

} // namespace

std::optional<MediaAnswer> MediaAnswer::refusal(const MediaRequest& request, QByteArrayView token) {
    // The token comes before the method, so a client without it gets 404 whatever method it uses.
    // An empty token refuses everything instead of matching an empty segment.
    if (token.isEmpty() || request.firstSegment() != token) {
        return empty(404, &request);
    }
    if (request.method != "GET" && request.method != "HEAD") {
        MediaAnswer answer = empty(405, &request);
        // The head ends in a blank line; inserting two bytes before the end puts this header after
        // the others and before that blank line.
        answer.head.insert(answer.head.size() - 2, "allow: GET, HEAD\r\n");
        return answer;
    }
    return std::nullopt;
}

MediaAnswer MediaAnswer::media(const MediaRequest& request, qint64 length,
                               QByteArrayView mimeType) {
    // For a file of 1000 bytes and a range of 200 to 499, the answer is 206 with content-length
    // 300 and content-range 200-499/1000.
    const std::optional<ByteRange> range = ByteRange::parse(request.header("range"), length);
    MediaAnswer answer;
    answer.status = range ? 206 : 200;
    answer.close = closes(request);
    const qint64 contentLength = range ? range->length() : length;
    answer.head = statusLine(answer.status) + "content-type: " + mimeType.toByteArray() +
                  "\r\n"
                  "accept-ranges: bytes\r\n"
                  "transferMode.dlna.org: Streaming\r\n"
                  "contentFeatures.dlna.org: " +
                  UpnpNames::dlnaContentFeatures.toLatin1() +
                  "\r\n"
                  "content-length: " +
                  QByteArray::number(contentLength) + "\r\n";
    if (range) {
        answer.head += "content-range: bytes " + QByteArray::number(range->start) + '-' +
                       QByteArray::number(range->end) + '/' + QByteArray::number(length) + "\r\n";
    }
    answer.head += connectionLine(&request, answer.close) + "\r\n";
    // HEAD gets the same head as GET, length included, but no body. The length test keeps an empty
    // file from giving the range 0 to -1.
    if (request.method == "GET" && contentLength > 0) {
        answer.body = range ? *range : ByteRange{0, length - 1};
    }
    return answer;
}

MediaAnswer MediaAnswer::empty(int status, const MediaRequest* request) {
    MediaAnswer answer;
    answer.status = status;
    answer.close = true;
    answer.head = statusLine(status) + "content-length: 0\r\n" +
                  connectionLine(request, answer.close) + "\r\n";
    return answer;
}
