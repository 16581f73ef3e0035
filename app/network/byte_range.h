#pragma once

// One satisfiable byte range of a file, both ends inclusive (0 <= start <= end < the length),
// read from an HTTP Range header. Only a single "bytes=" range is understood; anything else,
// and any range the file cannot satisfy, gives none, and the media server then answers with the
// whole file (it never answers 416). Numbers of any length saturate instead of overflowing.
// Plain value; any thread.

#include <QByteArray>

#include <optional>

struct ByteRange {
    qint64 start = 0;
    qint64 end = 0;

    qint64 length() const { return end - start + 1; }
    bool operator==(const ByteRange&) const = default;

    // The range of a header value (none when the request had no Range header) on a file of the
    // given length: the trimmed value must be "bytes=" with a first and a last byte position,
    // either of which may be left out (a suffix "bytes=-n" takes the last n bytes).
    static std::optional<ByteRange> parse(const std::optional<QByteArray>& header, qint64 length);
};
