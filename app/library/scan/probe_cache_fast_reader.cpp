/*
 * Parses the cache text in one forward pass by recursive descent and builds the entries directly,
 * without a document in between. read() walks the outer object, entry() checks one [size,
 * modified, details] array, and value() with its helpers turns JSON into QVariants. They share the
 * cursor p_, which only moves forward, and a small table of known keys. A false from a helper
 * abandons the whole text, whereas a well-formed entry of the wrong shape is just left out.
 */
#include "app/library/scan/probe_cache_fast_reader.h"

#include <QString>
#include <QVariant>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The reader of this file's own shape, several times faster than the library's lexer: a strict
// JSON reader that gives up (returns false) on anything it is not sure of, so that the library
// decides those cases: numbers that do not fit, nesting deeper than kMaxDepth, a byte-order mark.
// For every text it accepts, it gives exactly what the library reader gives.
class FastReader {
public:
    FastReader(const char* begin, const char* end) : p_(begin), end_(end) {}

    std::optional<ProbeCacheEntries> read() {
        ProbeCacheEntries entries;
        // A guess of 128 bytes per entry, so a text of 1,280,000 bytes reserves room for 10,000. A
        // wrong guess costs memory or rehashing, not correctness.
        entries.reserve(qsizetype((end_ - p_) / 128));
        if (!consume('{')) {
            return std::nullopt;
        }
        // The empty object is handled apart because the loop demands a member after each comma.
        // That is also what refuses a trailing comma, as in {"a":1,}.
        if (!consume('}')) {
            do {
                QString path;
                // Paths are not interned: they hardly repeat and would fill the key table that the
                // detail names need.
                if (!string(path, false) || !consume(':')) {
                    return std::nullopt;
                }
                skipSpace();
                if (p_ < end_ && *p_ == '[') {
                    ++p_;
                    if (!entry(path, entries)) {
                        return std::nullopt;
                    }
                } else {
                    QVariant ignored;
                    // A member that is not an array is still parsed in full, to check its syntax
                    // and find its end, and then dropped.
                    if (!value(ignored, 1)) {
                        return std::nullopt;
                    }
                }
            } while (consume(','));
            if (!consume('}')) {
                return std::nullopt;
            }
        }
        skipSpace();
        // Only white space may follow the closing brace; anything else rejects the text, even
        // though the entries were read.
        if (p_ != end_) {
            return std::nullopt;
        }
        return entries;
    }

private:
    // The outer object counts as level 0, an entry's array as 1 and its details as 2. A container
    // at level 32 is still read and one at 33 is refused, which bounds the recursion and with it
    // the stack.
    static constexpr int kMaxDepth = 32;

    void skipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
            ++p_;
        }
    }

    bool consume(char c) {
        skipSpace();
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }

    // After the "[" of a member's value.
    bool entry(const QString& path, ProbeCacheEntries& entries) {
        // Each part stays unset until an item of the right type appears at its position, so a
        // missing part and a wrong one look the same at the end.
        std::optional<qint64> size;
        std::optional<qint64> modified;
        std::optional<QVariantMap> details;
        if (!consume(']')) {
            int index = 0;
            do {
                QVariant item;
                if (!value(item, 2)) {
                    return false;
                }
                // number() yields LongLong only for numbers written without fraction or exponent.
                // A size written as 12.0 is a double, so size stays unset and the entry is
                // dropped. Items after the third are parsed and ignored.
                if (index == 0 && item.typeId() == QMetaType::LongLong) {
                    size = item.toLongLong();
                } else if (index == 1 && item.typeId() == QMetaType::LongLong) {
                    modified = item.toLongLong();
                } else if (index == 2 && item.typeId() == QMetaType::QVariantMap) {
                    details = item.toMap();
                }
                ++index;
            } while (consume(','));
            if (!consume(']')) {
                return false;
            }
        }
        if (size && modified && details) {
            // When a path occurs twice, the later complete entry replaces the earlier one; an
            // incomplete one leaves it in place.
            entries.insert(path, {*size, *modified, std::move(*details)});
        }
        return true;
    }

    // Reads one JSON value at the cursor into `out`. `depth` is the level a container starting
    // here would have; scalars do not check it.
    bool value(QVariant& out, int depth) {
        skipSpace();
        if (p_ >= end_) {
            return false;
        }
        switch (*p_) {
        case '{': {
            if (depth > kMaxDepth) {
                return false;
            }
            ++p_;
            QVariantMap map;
            if (!consume('}')) {
                do {
                    QString key;
                    QVariant item;
                    if (!string(key, true) || !consume(':') || !value(item, depth + 1)) {
                        return false;
                    }
                    // A repeated key keeps its last value, since insert() replaces.
                    map.insert(key, std::move(item));
                } while (consume(','));
                if (!consume('}')) {
                    return false;
                }
            }
            out = std::move(map);
            return true;
        }
        case '[': {
            if (depth > kMaxDepth) {
                return false;
            }
            ++p_;
            QVariantList list;
            if (!consume(']')) {
                do {
                    QVariant item;
                    if (!value(item, depth + 1)) {
                        return false;
                    }
                    list.append(std::move(item));
                } while (consume(','));
                if (!consume(']')) {
                    return false;
                }
            }
            out = std::move(list);
            return true;
        }
        case '"': {
            QString text;
            if (!string(text, false)) {
                return false;
            }
            out = std::move(text);
            return true;
        }
        case 't':
            return literal("true", QVariant(true), out);
        case 'f':
            return literal("false", QVariant(false), out);
        case 'n':
            return literal("null", QVariant(), out);
        default:
            // Whatever starts with no other known character is tried as a number; number() refuses
            // it unless a digit or a minus comes first.
            return number(out);
        }
    }

    bool literal(std::string_view word, QVariant result, QVariant& out) {
        // The length is compared first, so the view does not reach past the end. What follows the
        // word is not checked here: in "truex" the x fails at the caller's next consume().
        if (std::size_t(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) {
            return false;
        }
        p_ += word.size();
        out = std::move(result);
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Walks the JSON number grammar first and converts afterwards, because from_chars alone would
    // also take forms that JSON forbids, such as "012" or "inf".
    bool number(QVariant& out) {
        const char* start = p_;
        if (p_ < end_ && *p_ == '-') {
            ++p_;
        }
        if (p_ >= end_ || !isDigit(*p_)) {
            return false;
        }
        // A leading zero stands alone: of "012" only the 0 is taken, and the caller then finds 1
        // where a comma or bracket must be.
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ < end_ && isDigit(*p_)) {
                ++p_;
            }
        }
        bool fraction = false;
        if (p_ < end_ && *p_ == '.') {
            fraction = true;
            ++p_;
            if (p_ >= end_ || !isDigit(*p_)) {
                return false;
            }
            while (p_ < end_ && isDigit(*p_)) {
                ++p_;
            }
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            // An exponent makes the number a double even when its value is whole, so 1e3 is not
            // accepted as a size.
            fraction = true;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) {
                ++p_;
            }
            if (p_ >= end_ || !isDigit(*p_)) {
                return false;
            }
            while (p_ < end_ && isDigit(*p_)) {
                ++p_;
            }
        }
        if (!fraction) {
            qint64 integer = 0;
            const auto result = std::from_chars(start, p_, integer);
            // 9223372036854775807 is the largest value that passes; one more is out of range and
            // ends the fast reading.
            if (result.ec != std::errc() || result.ptr != p_) {
                return false; // does not fit: the library decides
            }
            out = qlonglong(integer);
            return true;
        }
        double real = 0;
        // from_chars ignores the locale, so a decimal comma in the system settings has no effect.
        // 1e999 is reported as out of range and goes to the library as well.
        const auto result = std::from_chars(start, p_, real);
        if (result.ec != std::errc() || result.ptr != p_ || !std::isfinite(real)) {
            return false;
        }
        out = real;
        return true;
    }

    // Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing beyond U+10FFFF.
    static bool validUtf8(const unsigned char* s, std::size_t n) {
        std::size_t i = 0;
        while (i < n) {
            const unsigned char c = s[i];
            if (c < 0x80) {
                ++i;
                continue;
            }
            std::size_t length = 0;
            // The usual range of a second byte. Four lead bytes narrow it: E0 and F0 raise the
            // lower bound against overlong forms, ED lowers the upper one against surrogates, and
            // F4 against values beyond U+10FFFF.
            unsigned char low = 0x80;
            unsigned char high = 0xBF;
            // C0 and C1 are left out since they could only start overlong forms; 80 to BF are
            // continuation bytes and cannot lead.
            if (c >= 0xC2 && c <= 0xDF) {
                length = 2;
            } else if (c >= 0xE0 && c <= 0xEF) {
                length = 3;
                low = c == 0xE0 ? 0xA0 : 0x80;
                high = c == 0xED ? 0x9F : 0xBF;
            } else if (c >= 0xF0 && c <= 0xF4) {
                length = 4;
                low = c == 0xF0 ? 0x90 : 0x80;
                high = c == 0xF4 ? 0x8F : 0xBF;
            } else {
                return false;
            }
            // The remaining length is tested first, so a sequence cut off at the end is refused
            // before s[i + 1] is read.
            if (n - i < length || s[i + 1] < low || s[i + 1] > high) {
                return false;
            }
            for (std::size_t k = 2; k < length; ++k) {
                if (s[i + k] < 0x80 || s[i + k] > 0xBF) {
                    return false;
                }
            }
            i += length;
        }
        return true;
    }

    // Splits the code point into groups of six bits, lowest last. U+00E9 gives C3 A9: E9 shifted
    // right by six is 3, and its low six bits are 29 hex. The caller must not pass surrogates.
    static void appendUtf8(std::string& out, char32_t c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }

    // Reads exactly four hex digits, the most significant first, so "00e9" gives E9. On failure
    // the cursor may have moved, which does not matter because the text is given up then.
    bool hex4(char32_t& out) {
        if (end_ - p_ < 4) {
            return false;
        }
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            out <<= 4;
            if (c >= '0' && c <= '9') {
                out |= char32_t(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                out |= char32_t(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                out |= char32_t(c - 'A' + 10);
            } else {
                return false;
            }
        }
        return true;
    }

    // Reads a quoted text. One without escapes is converted straight from the input; the first
    // backslash switches to a buffer. `intern` is set for keys inside maps, which recur from entry
    // to entry, so that equal ones share a single QString.
    bool string(QString& out, bool intern) {
        skipSpace();
        if (p_ >= end_ || *p_ != '"') {
            return false;
        }
        ++p_;
        const char* start = p_;
        bool ascii = true;
        while (p_ < end_ && *p_ != '"' && *p_ != '\\') {
            const auto c = static_cast<unsigned char>(*p_);
            if (c < 0x20) {
                return false;
            }
            ascii = ascii && c < 0x80;
            ++p_;
        }
        if (p_ >= end_) {
            return false;
        }
        if (*p_ == '"') {
            const std::string_view raw(start, std::size_t(p_ - start));
            ++p_;
            if (intern) {
                for (const auto& [known, text] : keys_) {
                    // Raw bytes are compared, so a hit needs no decoding. It needs no UTF-8 check
                    // either, since only texts that passed it were stored.
                    if (known == raw) {
                        out = text;
                        return true;
                    }
                }
            }
            if (ascii) {
                // For pure ASCII, Latin-1 and UTF-8 give the same text, and this way skips
                // validation and multi-byte decoding.
                out = QString::fromLatin1(raw.data(), qsizetype(raw.size()));
            } else if (validUtf8(reinterpret_cast<const unsigned char*>(raw.data()), raw.size())) {
                out = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
            } else {
                return false;
            }
            // The limit keeps the linear search above short. Further keys are still read
            // correctly, just not shared.
            if (intern && keys_.size() < 64) {
                keys_.emplace_back(std::string(raw), out);
            }
            return true;
        }
        // Escapes: decoded into UTF-8 first.
        std::string buffer(start, std::size_t(p_ - start));
        // The buffer starts with the bytes before the first backslash. Keys that contain escapes
        // end up here too and are not interned.
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                // Checked as a whole at the end, because raw bytes were copied in unexamined.
                if (!validUtf8(reinterpret_cast<const unsigned char*>(buffer.data()),
                               buffer.size())) {
                    return false;
                }
                out = QString::fromUtf8(buffer.data(), qsizetype(buffer.size()));
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            if (c != '\\') {
                buffer += char(c);
                ++p_;
                continue;
            }
            ++p_;
            if (p_ >= end_) {
                return false;
            }
            const char escape = *p_++;
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                buffer += escape;
                break;
            case 'b':
                buffer += '\b';
                break;
            case 'f':
                buffer += '\f';
                break;
            case 'n':
                buffer += '\n';
                break;
            case 'r':
                buffer += '\r';
                break;
            case 't':
                buffer += '\t';
                break;
            case 'u': {
                char32_t code = 0;
                if (!hex4(code)) {
                    return false;
                }
                // A low surrogate without a preceding high one is no character.
                if (code >= 0xDC00 && code <= 0xDFFF) {
                    return false;
                }
                if (code >= 0xD800 && code <= 0xDBFF) {
                    char32_t low = 0;
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
                        return false;
                    }
                    p_ += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                        return false;
                    }
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(buffer, code);
                break;
            }
            default:
                return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    const char* p_;
    const char* end_;
    std::vector<std::pair<std::string, QString>> keys_;
};

} // namespace

std::optional<ProbeCacheEntries> ProbeCacheFastReader::read(QByteArrayView text) {
    // The input is only borrowed for the call; the returned entries own copies of their texts.
    return FastReader(text.data(), text.data() + text.size()).read();
}
