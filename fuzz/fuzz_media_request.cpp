// Feeds arbitrary bytes to the local media server's request reader and Range reader, as a
// client on the LAN sends them. The first byte picks what the rest is: a request head (read as
// the connection reads it, then answered) or a Range value on a file whose length the next
// bytes give. Nothing may crash, and what the readers accept must keep their promises: a head
// within the bytes, a request line of a token, a visible target and a known version, ranges
// inside the file, answers whose head ends once and announces what follows it, and refusals
// that close the connection.

#include "app/network/byte_range.h"
#include "app/network/media_answer.h"
#include "app/network/media_request.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

void checkRange(const std::optional<ByteRange>& range, qint64 length) {
    if (range) {
        check(range->start >= 0 && range->start <= range->end && range->end < length);
    }
}

void checkAnswer(const MediaAnswer& answer, const MediaRequest& request, qint64 length) {
    check(answer.head.startsWith("HTTP/1.1 "));
    check(answer.head.endsWith("\r\n\r\n"));
    check(answer.head.indexOf("\r\n\r\n") == answer.head.size() - 4);
    if (answer.body) {
        check(request.method == "GET");
        check(answer.body->start >= 0 && answer.body->end < length);
        check(answer.head.contains("content-length: " + QByteArray::number(answer.body->length()) +
                                   "\r\n"));
    }
}

void fuzzHead(QByteArrayView bytes) {
    const std::optional<qsizetype> length = MediaRequest::headLength(bytes);
    if (!length) {
        return;
    }
    check(*length > 0 && *length <= bytes.size());
    const std::optional<MediaRequest> request = MediaRequest::parse(bytes.first(*length));
    if (!request) {
        return;
    }
    check(!request->method.isEmpty() && !request->target.isEmpty());
    check(!request->target.contains(' ') && !request->target.contains('\r'));
    check(request->minorVersion == 0 || request->minorVersion == 1);
    for (const auto& [name, value] : request->headers) {
        check(!name.isEmpty() && name == name.toLower());
        check(!value.contains('\r') && !value.contains('\n'));
    }
    check(!request->firstSegment().contains('/'));
    const std::optional<MediaAnswer> refusal = MediaAnswer::refusal(*request, "0123456789abcdef");
    if (refusal) {
        check(refusal->status == 404 || refusal->status == 405);
        // A refusal never keeps the connection (nor its slot).
        check(refusal->close && refusal->head.contains("connection: close\r\n"));
        checkAnswer(*refusal, *request, 0);
    }
    for (const qint64 fileLength : {qint64(0), qint64(1), qint64(1000), qint64(1) << 40}) {
        checkRange(ByteRange::parse(request->header("range"), fileLength), fileLength);
        checkAnswer(MediaAnswer::media(*request, fileLength, "video/mp4"), *request, fileLength);
    }
}

void fuzzRange(QByteArrayView bytes) {
    if (bytes.size() < 8) {
        return;
    }
    qint64 length = 0;
    std::memcpy(&length, bytes.data(), sizeof length);
    const std::optional<QByteArray> value = bytes.sliced(8).toByteArray();
    const std::optional<ByteRange> range = ByteRange::parse(value, length);
    check(!range || length > 0);
    checkRange(range, length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 0) {
        fuzzHead(bytes);
    } else {
        fuzzRange(bytes);
    }
    return 0;
}
