/*
 * Measures, checks and reads an HTTP request head out of raw bytes. headLength() finds where the
 * head ends in a growing buffer; parse() then takes those bytes, splits them into lines and
 * refuses the whole head at the first part that breaks a rule. The checks work on views into the
 * caller's buffer, and what is accepted is copied into the request. Methods such as keepAlive()
 * and hasBody() rely on what parse() settled: lower-cased names and agreeing lengths.
 */
#include "app/network/media_request.h"

#include <QByteArrayList>

#include <algorithm>

namespace {

// RFC 9110 token characters.
bool isTokenChar(char c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        return true;
    }
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const char c : text) {
        if (!isTokenChar(c)) {
            return false;
        }
    }
    return true;
}

bool isVisible(QByteArrayView text) {
    for (const char c : text) {
        // Compared as unsigned: where char is signed, a byte from 0x80 up would be negative and
        // count as a control character.
        if (quint8(c) <= 0x20 || quint8(c) == 0x7f) {
            return false;
        }
    }
    return !text.isEmpty();
}

// A field value may hold tabs, spaces and any byte from 0x21 on except DEL.
bool isFieldValue(QByteArrayView text) {
    for (const char c : text) {
        if ((quint8(c) < 0x20 && c != '\t') || quint8(c) == 0x7f) {
            return false;
        }
    }
    return true;
}

// Only space and tab go, unlike with trimmed(), so that a stray CR stays in the value and
// isFieldValue() refuses it.
QByteArrayView trimmedBlanks(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t')) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t')) {
        text.chop(1);
    }
    return text;
}

// The lines of a head, each without its LF and an optional CR before it.
QList<QByteArrayView> linesOf(QByteArrayView head) {
    // The views point into the head's bytes, which must outlive the list. A last line without LF
    // is kept, and a final LF adds no empty line after it.
    QList<QByteArrayView> lines;
    while (!head.isEmpty()) {
        const qsizetype newline = head.indexOf('\n');
        QByteArrayView line = newline < 0 ? head : head.first(newline);
        head = newline < 0 ? QByteArrayView() : head.sliced(newline + 1);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        lines.append(line);
    }
    return lines;
}

// Compares whole list items without regard to case: "Keep-Alive, TE" holds "keep-alive", but
// "closed" does not hold "close". An absent field holds nothing.
bool hasToken(const std::optional<QByteArray>& list, QByteArrayView token) {
    if (!list) {
        return false;
    }
    for (const QByteArray& item : list->split(',')) {
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<QByteArray> MediaRequest::header(QByteArrayView name) const {
    std::optional<QByteArray> value;
    for (const auto& [key, text] : headers) {
        // An exact comparison, so callers must pass the name in lower case, as parse() stored it.
        if (key == name) {
            value = value ? *value + ", " + text : text;
        }
    }
    return value;
}

bool MediaRequest::keepAlive() const {
    const std::optional<QByteArray> connection = header("connection");
    if (minorVersion == 0) {
        return hasToken(connection, "keep-alive");
    }
    return !hasToken(connection, "close");
}

bool MediaRequest::hasBody() const {
    if (header("transfer-encoding")) {
        return true;
    }
    // parse() let through only equal decimal lengths, so the first one is the length.
    const std::optional<QByteArray> length = header("content-length");
    if (!length) {
        return false;
    }
    const QByteArray first = length->split(',').front().trimmed();
    // Looks for a digit other than 0 instead of converting, so "000" means no body and a length
    // too long for an integer cannot overflow.
    return std::any_of(first.begin(), first.end(), [](char c) { return c != '0'; });
}

QByteArray MediaRequest::path() const {
    QByteArrayView path = target;
    if (!path.startsWith('/')) {
        const qsizetype scheme = path.indexOf("://");
        if (scheme < 0) {
            return {};
        }
        path = path.sliced(scheme + 3);
        const qsizetype slash = path.indexOf('/');
        if (slash < 0) {
            return {};
        }
        path = path.sliced(slash);
    }
    for (const char end : {'?', '#'}) {
        if (const qsizetype at = path.indexOf(end); at >= 0) {
            path = path.first(at);
        }
    }
    return path.toByteArray();
}

QByteArray MediaRequest::firstSegment() const {
    const QByteArray full = path();
    if (full.isEmpty()) {
        return {};
    }
    const QByteArrayView rest = QByteArrayView(full).sliced(1);
    const qsizetype slash = rest.indexOf('/');
    return (slash < 0 ? rest : rest.first(slash)).toByteArray();
}

std::optional<qsizetype> MediaRequest::headLength(QByteArrayView buffer) {
    // Empty lines before the request line are skipped (RFC 9112, 2.2).
    qsizetype at = 0;
    while (true) {
        if (buffer.sliced(at).startsWith("\r\n")) {
            at += 2;
        } else if (buffer.sliced(at).startsWith("\n")) {
            at += 1;
        } else {
            break;
        }
    }
    // The head ends at the first LF followed by an empty line (LF, or CR LF).
    for (qsizetype newline = buffer.indexOf('\n', at); newline >= 0;
         newline = buffer.indexOf('\n', newline + 1)) {
        const QByteArrayView after = buffer.sliced(newline + 1);
        if (after.startsWith('\n')) {
            return newline + 2;
        }
        // For "GET / HTTP/1.1\r\n\r\n" the first LF is at 15 and CR LF follows, so the length is
        // 18; bytes after that are not part of this head.
        if (after.startsWith("\r\n")) {
            return newline + 3;
        }
    }
    return std::nullopt;
}

std::optional<MediaRequest> MediaRequest::parse(QByteArrayView head) {
    QList<QByteArrayView> lines = linesOf(head);
    while (!lines.isEmpty() && lines.front().isEmpty()) {
        lines.removeFirst();
    }
    while (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    if (lines.isEmpty()) {
        return std::nullopt;
    }

    // method SP target SP version, each part single-spaced.
    const QByteArrayView requestLine = lines.takeFirst();
    const qsizetype firstSpace = requestLine.indexOf(' ');
    const qsizetype lastSpace = requestLine.lastIndexOf(' ');
    // In "GET / HTTP/1.1" the spaces are at 3 and 5, so the target is the one byte at 4. Two
    // adjacent spaces with nothing between (3 and 4) are refused here; a space inside a longer
    // target fails isVisible().
    if (firstSpace <= 0 || lastSpace <= firstSpace + 1) {
        return std::nullopt;
    }
    MediaRequest request;
    const QByteArrayView method = requestLine.first(firstSpace);
    const QByteArrayView target = requestLine.sliced(firstSpace + 1, lastSpace - firstSpace - 1);
    const QByteArrayView version = requestLine.sliced(lastSpace + 1);
    if (!isToken(method) || !isVisible(target)) {
        return std::nullopt;
    }
    if (version == "HTTP/1.1") {
        request.minorVersion = 1;
    } else if (version == "HTTP/1.0") {
        request.minorVersion = 0;
    } else {
        return std::nullopt;
    }
    request.method = method.toByteArray();
    request.target = target.toByteArray();

    for (const QByteArrayView line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            return std::nullopt; // no name, an obsolete folded line, or an empty line inside
        }
        const QByteArrayView name = line.first(colon);
        const QByteArrayView value = trimmedBlanks(line.sliced(colon + 1));
        // The name is not trimmed: "Host : a" has the name "Host " and fails, and so does a folded
        // line whose leading blank comes before a colon.
        if (!isToken(name) || !isFieldValue(value)) {
            return std::nullopt;
        }
        request.headers.append({name.toByteArray().toLower(), value.toByteArray()});
    }
    // Two lengths that disagree leave the end of the body unknown.
    const std::optional<QByteArray> length = request.header("content-length");
    if (length) {
        const QByteArrayList values = length->split(',');
        for (const QByteArray& each : values) {
            const QByteArray trimmed = each.trimmed();
            // Compared as text, so "5, 5" passes while "5, 6", "5, 05", "+5" and an empty value
            // refuse the head.
            if (trimmed.isEmpty() || trimmed != values.front().trimmed() ||
                !std::all_of(trimmed.begin(), trimmed.end(),
                             [](char c) { return c >= '0' && c <= '9'; })) {
                return std::nullopt;
            }
        }
    }
    return request;
}
