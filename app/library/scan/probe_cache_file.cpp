/*
 * Turns the cache entries into JSON text and back. encode() writes one object with a member per
 * path, each an array of size, time and details. decode() tries the fast reader and, where that
 * gives up, feeds the text through nlohmann's event parser into CacheReader, which tracks its
 * place with a few flags and a stack of open containers. The order of the three array items is the
 * contract between the writer and both readers, so a change to it has to be made in all of them.
 */
#include "app/library/scan/probe_cache_file.h"

#include "app/library/scan/probe_cache_fast_reader.h"

#include <QStringList>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Builds the entries straight from the parser's events: the top level has one member per file,
// so building a document first (whose ordered objects look keys up linearly) would cost time
// quadratic in the number of files. Only [size, modified, details] with two integers and an
// object is kept; any other entry would be probed again anyway, so it is dropped here.
class CacheReader final : public nlohmann::json_sax<Json> {
public:
    explicit CacheReader(ProbeCacheEntries& entries) : entries_(entries) {}

    bool null() override { return value(QVariant()); }
    bool boolean(bool v) override { return value(v); }
    bool number_integer(number_integer_t v) override { return integer(qint64(v)); }
    // The parser reports integers without a minus sign here, so ordinary sizes and times arrive
    // this way. 9223372036854775807 stays an integer; one more becomes a double, which in place of
    // a size or time drops the entry.
    bool number_unsigned(number_unsigned_t v) override {
        if (v <= number_unsigned_t(std::numeric_limits<qint64>::max())) {
            return integer(qint64(v));
        }
        return value(double(v));
    }
    // JSON has no infinity (the parser refuses numbers beyond a double); should one come, it
    // is read as nothing, which is also how the writer writes it.
    bool number_float(number_float_t v, const string_t&) override {
        return std::isfinite(v) ? value(double(v)) : value(QVariant());
    }
    bool string(string_t& v) override {
        return value(QString::fromUtf8(v.data(), qsizetype(v.size())));
    }
    bool binary(binary_t&) override { return value(QVariant()); }

    bool start_object(std::size_t) override {
        switch (level()) {
        case Level::Top:
            if (sawRoot_) {
                return false;
            }
            sawRoot_ = true;
            inRoot_ = true;
            return true;
        case Level::Entry:
            // Only the object in third position is the details, and it fills details_ directly. An
            // object anywhere else gets a frame on the stack.
            if (entryIndex_ == 2) {
                inDetails_ = true;
                details_.clear();
                return true;
            }
            break;
        default:
            break;
        }
        // This also takes an object standing where an entry's array should be. Its keys go to the
        // frame, so path_ is untouched, and closing it drops it.
        nested_.push_back({true, {}, {}, {}});
        return true;
    }
    bool key(string_t& k) override {
        // Tested from the innermost container outwards: inDetails_ stays set while something
        // inside the details is open, and testing it first would file a nested key under the
        // details.
        if (!nested_.empty()) {
            nested_.back().key = QString::fromUtf8(k.data(), qsizetype(k.size()));
        } else if (inDetails_) {
            detailKey_ = internedKey(k);
        } else {
            path_ = QString::fromUtf8(k.data(), qsizetype(k.size()));
        }
        return true;
    }
    bool end_object() override {
        if (!nested_.empty()) {
            return closeNested();
        }
        if (inDetails_) {
            inDetails_ = false;
            // A separate flag, because an empty details object is valid and leaves details_
            // looking just as if none had come.
            detailsSeen_ = true;
            ++entryIndex_;
            return true;
        }
        inRoot_ = false;
        return true; // the root
    }
    bool start_array(std::size_t) override {
        if (level() == Level::Top) {
            return false; // the top level must be an object
        }
        if (level() == Level::Member) {
            inEntry_ = true;
            // All state of the previous entry is cleared here; otherwise an array that is too
            // short could inherit the size or time of the path before it.
            entryIndex_ = 0;
            size_.reset();
            modified_.reset();
            detailsSeen_ = false;
            return true;
        }
        nested_.push_back({false, {}, {}, {}});
        return true;
    }
    bool end_array() override {
        if (!nested_.empty()) {
            return closeNested();
        }
        inEntry_ = false;
        if (size_ && modified_ && detailsSeen_) {
            entries_.insert(path_, {*size_, *modified_, std::move(details_)});
        }
        // Gives details_ a defined empty state after the move, and also discards details that
        // belonged to an incomplete entry.
        details_ = {};
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        // Returning false stops the parser and makes sax_parse() return false.
        return false;
    }

    bool rootIsObject() const { return sawRoot_; }

private:
    // Where the next event belongs: outside the root object, at a path's value, among an entry's
    // items, directly in its details, or in another open container.
    enum class Level { Top, Member, Entry, Details, Nested };

    // One container that is still open. isMap tells whether `map` or `list` is in use, and `key`
    // holds the key whose value comes next.
    struct Frame {
        bool isMap;
        QVariantMap map;
        QVariantList list;
        QString key;
    };

    Level level() const {
        // The outer flags stay set while inner containers are open, so the innermost has to be
        // asked first.
        if (!nested_.empty()) {
            return Level::Nested;
        }
        if (inDetails_) {
            return Level::Details;
        }
        if (inEntry_) {
            return Level::Entry;
        }
        return inRoot_ ? Level::Member : Level::Top;
    }

    // Kept apart from value() because positions 0 and 1 of an entry accept integers and nothing
    // else. An integer in third position is counted but not stored, and the entry then fails for
    // want of details.
    bool integer(qint64 v) {
        if (level() == Level::Entry) {
            if (entryIndex_ == 0) {
                size_ = v;
            } else if (entryIndex_ == 1) {
                modified_ = v;
            }
            ++entryIndex_;
            return true;
        }
        return value(qlonglong(v));
    }

    bool value(QVariant v) {
        switch (level()) {
        case Level::Top:
            return false; // a scalar top level
        case Level::Member:
            return true; // an entry that is not an array: dropped
        case Level::Entry:
            ++entryIndex_; // a size or time that is not an integer, or details that are no object
            // Clearing size_ marks the entry as unusable. In [7, 2.5, {}] the 7 is stored, 2.5
            // raises the index to 2 and clears it, and end_array() then inserts nothing. Extra
            // items after the third raise the index above 3 and do no harm.
            if (entryIndex_ <= 3) {
                size_.reset();
            }
            return true;
        case Level::Details:
            details_.insert(detailKey_, std::move(v));
            return true;
        case Level::Nested:
            break;
        }
        Frame& top = nested_.back();
        if (top.isMap) {
            top.map.insert(top.key, std::move(v));
        } else {
            top.list.append(std::move(v));
        }
        return true;
    }

    bool closeNested() {
        // The frame leaves the stack before its value is delivered, so that level() and value()
        // see the parent container and not the one being closed.
        Frame frame = std::move(nested_.back());
        nested_.pop_back();
        QVariant v = frame.isMap ? QVariant(std::move(frame.map)) : QVariant(std::move(frame.list));
        if (nested_.empty() && level() == Level::Entry) {
            // A container in place of a size, a time or the details.
            ++entryIndex_;
            if (entryIndex_ <= 3) {
                size_.reset();
            }
            return true;
        }
        // The finished container is now an ordinary value: it goes into the parent frame, into the
        // details under detailKey_, or is dropped when it stood in place of an entry.
        return value(std::move(v));
    }

    // The few probe keys recur in every entry: one shared text each.
    QString internedKey(const string_t& k) {
        for (const auto& [raw, text] : keys_) {
            if (raw == k) {
                return text;
            }
        }
        QString text = QString::fromUtf8(k.data(), qsizetype(k.size()));
        // Bounds the linear search for files with many different keys; those beyond the limit get
        // a text of their own.
        if (keys_.size() < 64) {
            keys_.emplace_back(k, text);
        }
        return text;
    }

    ProbeCacheEntries& entries_;
    std::vector<Frame> nested_;
    std::vector<std::pair<std::string, QString>> keys_;
    QString path_;
    QString detailKey_;
    ProbeDetails details_;
    std::optional<qint64> size_;
    std::optional<qint64> modified_;
    int entryIndex_ = 0;
    bool detailsSeen_ = false;
    bool sawRoot_ = false;
    bool inRoot_ = false;
    bool inEntry_ = false;
    bool inDetails_ = false;
};

// ---- writing -----------------------------------------------------------------------------

void _appendText(std::string& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            // The cast matters where char is signed: the bytes of non-ASCII letters would be
            // negative, count as below 0x20 and be escaped one by one. As it is, they are copied
            // through as UTF-8.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

template <typename Number> void _appendInteger(std::string& out, Number value) {
    // The longest 64-bit integers take 20 characters, so to_chars() cannot run out of room and its
    // error code is not read.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void _appendDouble(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char digits[32];
    // Without a precision, to_chars() writes the shortest digits that read back as the same
    // double, at most 24 characters, and uses no locale.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const std::string_view text(digits, std::size_t(end - digits));
    out += text;
    // Keeps a fraction a fraction when it is read back (1.0 is not the integer 1).
    if (text.find_first_of(".eE") == std::string_view::npos) {
        // 3.0 is printed as "3" and becomes "3.0", while "1e+30" already reads as a double and
        // stays as it is.
        out += ".0";
    }
}

// Writes a value recursively. Types without a case of their own, including the invalid QVariant
// that stands for null, are written as null and so lose their content.
void _appendValue(std::string& out, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        out += v.toBool() ? "true" : "false";
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        _appendInteger(out, qint64(v.toLongLong()));
        return;
    // Separate from the signed types, because toLongLong() would turn values above the signed
    // maximum negative.
    case QMetaType::ULongLong:
        _appendInteger(out, quint64(v.toULongLong()));
        return;
    case QMetaType::Double:
        _appendDouble(out, v.toDouble());
        return;
    case QMetaType::QString:
        _appendText(out, v.toString());
        return;
    case QMetaType::QVariantList: {
        out += '[';
        bool first = true;
        for (const QVariant& item : v.toList()) {
            if (!first) {
                out += ',';
            }
            first = false;
            _appendValue(out, item);
        }
        out += ']';
        return;
    }
    case QMetaType::QVariantMap: {
        out += '{';
        bool first = true;
        // The local copy makes both iterators of the loop come from the same map. QVariantMap is
        // ordered by key, so equal maps give equal text.
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!first) {
                out += ',';
            }
            first = false;
            _appendText(out, it.key());
            out += ':';
            _appendValue(out, it.value());
        }
        out += '}';
        return;
    }
    default:
        out += "null";
        return;
    }
}

} // namespace

std::optional<ProbeCacheEntries> ProbeCacheFile::decodeWithLibrary(QByteArrayView text) {
    ProbeCacheEntries entries;
    // The reader fills `entries` through a reference while parsing, so after a failure they may be
    // half filled; that is why the failure path returns nothing instead.
    CacheReader reader(entries);
    const char* begin = text.data();
    // By default sax_parse() also refuses text after the closing brace, as the fast reader does.
    const bool parsed = Json::sax_parse(begin, begin + text.size(), &reader);
    if (!parsed || !reader.rootIsObject()) {
        return std::nullopt;
    }
    return entries;
}

std::optional<ProbeCacheEntries> ProbeCacheFile::decodeFast(QByteArrayView text) {
    return ProbeCacheFastReader::read(text);
}

std::optional<ProbeCacheEntries> ProbeCacheFile::decode(QByteArrayView text) {
    // A refusal here is not yet a verdict on the file. A size of 9223372036854775808 makes the
    // fast reader give up on the whole text; the library then drops that one entry and keeps the
    // others. Only when both refuse does the caller get nothing.
    if (auto entries = decodeFast(text)) {
        return entries;
    }
    return decodeWithLibrary(text);
}

QByteArray ProbeCacheFile::encode(const ProbeCacheEntries& entries) {
    QStringList paths = entries.keys();
    // QHash has no stable order, so the paths are sorted to give the same bytes for the same
    // entries.
    std::sort(paths.begin(), paths.end());
    std::string text;
    text.reserve(std::size_t(entries.size()) * 128 + 2);
    text += '{';
    bool first = true;
    for (const QString& key : std::as_const(paths)) {
        // The key was taken from this same hash, so find() succeeds, and the reference holds since
        // nothing changes the hash during the loop.
        const ProbeCacheEntry& entry = entries.find(key).value();
        if (!first) {
            text += ',';
        }
        first = false;
        _appendText(text, key);
        text += ":[";
        _appendInteger(text, entry.size);
        text += ',';
        _appendInteger(text, entry.modifiedMs);
        text += ',';
        // This relies on ProbeDetails being a QVariantMap: as another type it would reach the
        // default case, be written as null and be dropped on the next read.
        _appendValue(text, QVariant(entry.details));
        text += ']';
    }
    text += '}';
    return QByteArray::fromStdString(text);
}
