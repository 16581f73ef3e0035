/*
 * Keeps probe results by file path, in memory and in a JSON file, so that only files that are new
 * or have changed size or modification time are probed again. details() loads the file once,
 * splits the found files into known and missing, sends the missing ones to the prober in batches
 * and saves if anything was added. Reading, matching and writing run on workers with their own
 * copies of the data, and entries_ is changed only in the coroutines. After each wait an alive
 * token is checked before members are used, since the cache may be gone by then.
 */
#include "app/services/probe_cache.h"

#include "app/services/media_logging.h"

#include <qcoro/qcorofuture.h>

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using _Json = nlohmann::ordered_json;

// ---- reading -----------------------------------------------------------------------------

// Builds the entries straight from the parser's events: the top level has one member per file,
// so building a document first (whose ordered objects look keys up linearly) would cost time
// quadratic in the number of files.
class _CacheReader final : public nlohmann::json_sax<_Json> {
public:
    // Entries go into the caller's container as they are read, so after a failed parse it may be
    // partly filled and the caller has to clear it.
    explicit _CacheReader(ProbeCache::Entries& entries) : entries_(entries) {}

    bool null() override { return value(QVariant()); }
    bool boolean(bool v) override { return value(v); }
    bool number_integer(number_integer_t v) override { return value(qlonglong(v)); }
    bool number_unsigned(number_unsigned_t v) override {
        // The parser reports non-negative integers as unsigned, so sizes and times arrive here.
        // They must become qlonglong to pass the type test in addEntry(); a number too large for
        // that becomes a double.
        if (v <= number_unsigned_t(std::numeric_limits<qlonglong>::max())) {
            return value(qlonglong(v));
        }
        return value(double(v));
    }
    bool number_float(number_float_t v, const string_t&) override { return value(double(v)); }
    bool string(string_t& v) override {
        return value(QString::fromUtf8(v.data(), qsizetype(v.size())));
    }
    bool binary(binary_t&) override { return value(QVariant()); }

    bool start_object(std::size_t) override {
        // The root gets no frame of its own. From here on an empty stack means the top level,
        // where a key is a file path and a finished value is an entry.
        if (!sawRoot_) {
            sawRoot_ = true;
            rootIsObject_ = true;
            return true;
        }
        stack_.push_back({true, {}, {}, {}});
        return true;
    }
    bool key(string_t& k) override {
        const QString text = QString::fromUtf8(k.data(), qsizetype(k.size()));
        if (stack_.empty()) {
            path_ = text;
        } else {
            stack_.back().key = text;
        }
        return true;
    }
    bool end_object() override {
        if (stack_.empty()) {
            return true; // the root
        }
        return close();
    }
    bool start_array(std::size_t) override {
        if (!sawRoot_) {
            sawRoot_ = true;
            // Returning false stops the parser, and the file is then treated as unreadable.
            return false; // the top level must be an object
        }
        stack_.push_back({false, {}, {}, {}});
        return true;
    }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    bool rootIsObject() const { return rootIsObject_; }

private:
    // One container still being read. The key is the latest one seen in a map and has no use in a
    // list.
    struct Frame {
        bool isMap;
        QVariantMap map;
        QVariantList list;
        QString key;
    };

    // Takes the finished container off the stack first, so that value() puts it into its parent.
    // For {"/a.mkv":[10,20,{"w":1}]} the map closes into the list, then the list closes with an
    // empty stack and becomes the entry for /a.mkv.
    bool close() {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        return value(frame.isMap ? QVariant(std::move(frame.map)) : QVariant(std::move(frame.list)));
    }

    bool value(QVariant v) {
        if (!sawRoot_) {
            sawRoot_ = true;
            return false; // a scalar top level
        }
        if (stack_.empty()) {
            addEntry(path_, v);
            return true;
        }
        Frame& top = stack_.back();
        if (top.isMap) {
            // A key that occurs twice keeps its last value.
            top.map.insert(top.key, std::move(v));
        } else {
            top.list.append(std::move(v));
        }
        return true;
    }

    // Only [size, modified, details] with two integers and an object is reusable; anything else
    // would be probed again anyway, so it is dropped here.
    void addEntry(const QString& path, const QVariant& v) {
        if (v.typeId() != QMetaType::QVariantList) {
            return;
        }
        const QVariantList list = v.toList();
        // A number written as 10.0 arrives as a double and fails this test. Elements after the
        // third are ignored.
        if (list.size() < 3 || list[0].typeId() != QMetaType::LongLong ||
            list[1].typeId() != QMetaType::LongLong ||
            list[2].typeId() != QMetaType::QVariantMap) {
            return;
        }
        entries_.insert(path, {list[0].toLongLong(), list[1].toLongLong(), list[2].toMap()});
    }

    ProbeCache::Entries& entries_;
    std::vector<Frame> stack_;
    QString path_;
    // Set by the first event of whatever kind, so only that one is judged as the top level.
    bool sawRoot_ = false;
    bool rootIsObject_ = false;
};

struct _LoadResult {
    ProbeCache::Entries entries;
    // Empty when nothing was set aside, which includes a rename that failed.
    QString damagedCopy;
};

QString _setAside(const QString& path) {
    const QString aside =
        path + QStringLiteral(".damaged-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // QFile::rename does not overwrite an existing file; the milliseconds in the name keep copies
    // apart.
    if (QFile::rename(path, aside)) {
        qCWarning(lcMedia) << "The probe cache could not be read; it was kept as" << aside
                           << "and is rebuilt";
        return aside;
    }
    qCWarning(lcMedia) << "The probe cache could not be read nor set aside:" << path;
    return {};
}

// On a worker.
_LoadResult _readFile(const QString& path) {
    _LoadResult result;
    // No path or no file yet is a normal start with no entries, not damage.
    if (path.isEmpty() || !QFile::exists(path)) {
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.damagedCopy = _setAside(path);
        return result;
    }
    const QByteArray bytes = file.readAll();
    // Asked before close(), which may reset the error. A read that broke off must not pass for a
    // complete file.
    const bool readWhole = file.error() == QFileDevice::NoError;
    file.close();
    _CacheReader reader(result.entries);
    const bool parsed =
        readWhole && _Json::sax_parse(bytes.constData(), bytes.constData() + bytes.size(), &reader);
    if (!parsed || !reader.rootIsObject()) {
        // All or nothing: entries read before the fault are dropped too.
        result.entries.clear();
        result.damagedCopy = _setAside(path);
    }
    return result;
}

// ---- writing -----------------------------------------------------------------------------

_Json _toJson(const QVariant& v) {
    // The signed and smaller integer types go out as 64-bit integers, the type the reader gives
    // back. A type without a case is written as null.
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return std::int64_t(v.toLongLong());
    case QMetaType::ULongLong:
        return std::uint64_t(v.toULongLong());
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString().toStdString();
    case QMetaType::QVariantList: {
        _Json array = _Json::array();
        for (const QVariant& item : v.toList()) {
            array.push_back(_toJson(item));
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        _Json object = _Json::object();
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            object.emplace(it.key().toStdString(), _toJson(it.value()));
        }
        return object;
    }
    default:
        return nullptr;
    }
}

std::string _dump(const _Json& json) {
    // Invalid UTF-8 is replaced instead of making dump() throw, which would stop the whole save.
    // The -1 keeps the text on one line.
    return json.dump(-1, ' ', false, _Json::error_handler_t::replace);
}

// On a worker. Written member by member: an ordered document of this size would again look
// every key up linearly.
bool _writeFile(const QString& path, const ProbeCache::Entries& entries) {
    QStringList paths = entries.keys();
    // Sorted so that equal entries give an equal file, whatever order the container lists its keys
    // in.
    std::sort(paths.begin(), paths.end());
    std::string text;
    // An estimate of 160 bytes per entry plus the two braces; it only saves reallocations, and
    // longer text still fits.
    text.reserve(std::size_t(entries.size()) * 160 + 2);
    text += '{';
    bool first = true;
    for (const QString& key : paths) {
        const ProbeCacheEntry& entry = entries.find(key).value();
        if (!first) {
            text += ',';
        }
        first = false;
        // Dumped as JSON so that quotes and backslashes in a path are escaped.
        text += _dump(_Json(key.toStdString()));
        text += ':';
        // The same three elements, in the same order, that addEntry() accepts; the two have to
        // change together.
        _Json value = _Json::array();
        value.push_back(std::int64_t(entry.size));
        value.push_back(std::int64_t(entry.modifiedMs));
        value.push_back(_toJson(QVariant(entry.details)));
        text += _dump(value);
    }
    text += '}';

    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // save leaves the previous cache whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcMedia) << "Cannot write the probe cache" << path << file.errorString();
        return false;
    }
    // A short write counts as a failure and skips commit().
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        qCWarning(lcMedia) << "Cannot write the probe cache" << path << file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

// ---- matching ----------------------------------------------------------------------------

struct _Match {
    QHash<QString, ProbeDetails> details;
    // Files with no entry, or with one whose size or time differs; these go to the prober.
    QList<FoundFile> missing;
    QStringList prunable;
};

QString _directoryOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

QString _extensionOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // The dot must come after the last slash: "/my.dir/file" has no extension, while "/v/A.MKV"
    // gives "mkv". The prune set must therefore hold lower-case extensions without the dot.
    return dot <= slash ? QString() : path.mid(dot + 1).toLower();
}

// On a worker.
_Match _match(const QList<FoundFile>& found, const ProbeCache::Entries& entries,
              const std::optional<QSet<QString>>& pruneExtensions) {
    _Match match;
    match.details.reserve(found.size());
    QSet<QString> foundPaths;
    QSet<QString> foundDirectories;
    if (pruneExtensions) {
        foundPaths.reserve(found.size());
    }
    for (const FoundFile& file : found) {
        const auto it = entries.constFind(file.path);
        // An outdated entry is left in place until a new answer replaces it, so a failed probe
        // does not remove it.
        if (it != entries.cend() && it->size == file.size && it->modifiedMs == file.modifiedMs) {
            match.details.insert(file.path, it->details);
        } else {
            match.missing.append(file);
        }
        if (pruneExtensions) {
            foundPaths.insert(file.path);
            foundDirectories.insert(_directoryOf(file.path));
        }
    }
    // An entry is prunable only if files were found in its own folder, so a folder that was not
    // scanned or is not mounted keeps its entries. With only /v/a.mkv found and "mkv" to prune,
    // /v/b.mkv goes, while /w/c.mkv and /v/b.mp3 stay.
    if (pruneExtensions && !foundDirectories.isEmpty()) {
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (!foundPaths.contains(it.key()) &&
                foundDirectories.contains(_directoryOf(it.key())) &&
                pruneExtensions->contains(_extensionOf(it.key()))) {
                match.prunable.append(it.key());
            }
        }
    }
    return match;
}

// Declared ahead because _mapFrom() and _variantFrom() call each other for nested values.
QVariant _variantFrom(const engine::EncodableValue& value);

// JSON keys are text, so other scalar keys are spelled out. The number 1 and the string "1" give
// the same key, and the one inserted last wins.
QString _keyText(const engine::EncodableValue& key) {
    if (const QString* text = key.asString()) {
        return *text;
    }
    if (const auto integer = key.asInteger()) {
        return QString::number(*integer);
    }
    if (const auto flag = key.asBool()) {
        return *flag ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (const auto number = key.asDouble()) {
        return QString::number(*number);
    }
    if (key.isNull()) {
        return QStringLiteral("null");
    }
    return {};
}

QVariantMap _mapFrom(const engine::EncodableMap& map) {
    QVariantMap result;
    for (const auto& [key, value] : map) {
        // Raw bytes are left out of maps and lists alike.
        if (value.asBytes()) {
            continue;
        }
        const QString text = _keyText(key);
        // Empty text has two sources: a real empty string, which is kept as a key, and a key with
        // no text form, which is dropped with its value.
        if (!text.isEmpty() || key.asString()) {
            result.insert(text, _variantFrom(value));
        }
    }
    return result;
}

QVariant _variantFrom(const engine::EncodableValue& value) {
    if (const auto flag = value.asBool()) {
        return *flag;
    }
    if (const auto integer = value.asInteger()) {
        return qlonglong(*integer);
    }
    if (const auto number = value.asDouble()) {
        return *number;
    }
    if (const QString* text = value.asString()) {
        return *text;
    }
    if (const engine::EncodableList* list = value.asList()) {
        QVariantList result;
        for (const auto& item : *list) {
            // A skipped item leaves no gap, so the items after it move up.
            if (!item.asBytes()) {
                result.append(_variantFrom(item));
            }
        }
        return result;
    }
    if (const engine::EncodableMap* map = value.asMap()) {
        return _mapFrom(*map);
    }
    return {};
}

} // namespace

// An empty path makes a cache that lives in memory only: load() finds no file and save() returns
// at once.
ProbeCache::ProbeCache(QString file) : file_(std::move(file)) {}

ProbeDetails ProbeCache::detailsFrom(const engine::EncodableValue& answer) {
    const engine::EncodableMap* map = answer.asMap();
    // An answer that is not a map gives empty details, which still count as an answer in
    // details().
    return map ? _mapFrom(*map) : ProbeDetails();
}

QCoro::Task<void> ProbeCache::load() {
    if (loaded_) {
        co_return;
    }
    // Callers that arrive while the file is being read wait for the same result instead of
    // starting a second read.
    if (!loading_.isValid()) {
        loading_ = async::SharedResult<void>([this]() -> QCoro::Task<void> {
            const auto token = alive_.token();
            _LoadResult result = co_await QtConcurrent::run(&_readFile, file_);
            if (!token.alive()) {
                co_return;
            }
            // Replaces whatever was there, so nothing may be added before the load; details()
            // awaits load() first for that reason.
            entries_ = std::move(result.entries);
            if (!result.damagedCopy.isEmpty()) {
                damagedCopy_ = result.damagedCopy;
            }
            // Also set after a damaged file, which is therefore not tried again by this object.
            loaded_ = true;
        });
    }
    co_await loading_.get();
}

QCoro::Task<QHash<QString, ProbeDetails>>
ProbeCache::details(QList<FoundFile> found, Prober prober,
                    std::optional<QSet<QString>> pruneExtensions) {
    const auto token = alive_.token();
    co_await load();
    if (!token.alive()) {
        co_return {};
    }
    // The arguments are copied for the worker, so it matches against a snapshot while entries_
    // stays free to change here.
    _Match match = co_await QtConcurrent::run(&_match, found, entries_, pruneExtensions);
    if (!token.alive()) {
        co_return {};
    }
    QHash<QString, ProbeDetails> result = std::move(match.details);
    bool changed = false;
    // With a kBatchSize of 50, 120 missing files would go out as 0 to 49, 50 to 99 and 100 to 119.
    for (qsizetype start = 0; start < match.missing.size(); start += kBatchSize) {
        const qsizetype end = std::min(start + kBatchSize, match.missing.size());
        QStringList paths;
        paths.reserve(end - start);
        for (qsizetype i = start; i < end; ++i) {
            paths.append(match.missing[i].path);
        }
        engine::EncodableValue answer;
        try {
            // A batch that throws leaves the answer null, so its files get empty details below and
            // the next batch is still tried.
            answer = co_await prober(paths);
        } catch (const std::exception& error) {
            qCWarning(lcMedia) << "Probing" << paths.size() << "files failed:" << error.what();
        } catch (...) {
            qCWarning(lcMedia) << "Probing" << paths.size() << "files failed";
        }
        if (!token.alive()) {
            co_return {};
        }
        const engine::EncodableList* list = answer.asList();
        for (qsizetype i = start; i < end; ++i) {
            const FoundFile& file = match.missing[i];
            const auto j = std::size_t(i - start);
            // Answers are matched by position, so the prober has to keep the order of the paths. A
            // list that is too short leaves the remaining files unanswered.
            if (list && j < list->size()) {
                ProbeDetails details = detailsFrom((*list)[j]);
                // Stored even when the details are empty, so the file is not probed again until it
                // changes. Size and time are those from the search: a file that changes during the
                // probe will not match next time.
                entries_.insert(file.path, {file.size, file.modifiedMs, details});
                result.insert(file.path, std::move(details));
                changed = true;
            } else {
                // Not known now, but not known to be nothing either: asked again next time.
                result.insert(file.path, ProbeDetails());
            }
        }
    }
    // Pruning waits for a save that is needed anyway; without new answers the old entries stay.
    if (changed) {
        for (const QString& path : std::as_const(match.prunable)) {
            entries_.remove(path);
        }
        try {
            co_await save();
        } catch (const std::exception& error) {
            // A failed save costs only the stored copy; the caller still gets the details.
            qCWarning(lcMedia) << "The probe cache was not saved:" << error.what();
        }
    }
    co_return result;
}

QCoro::Task<void> ProbeCache::save() {
    if (file_.isEmpty()) {
        co_return;
    }
    // Queued, so that a later state is never overwritten by an earlier one still being written.
    auto step = [this]() -> QCoro::Task<void> {
        const auto token = alive_.token();
        // entries_ is copied when the step starts, not when save() was called, so a queued save
        // writes the state of that later moment.
        const bool written = co_await QtConcurrent::run(&_writeFile, file_, entries_);
        // Counts only writes that succeeded.
        if (token.alive() && written) {
            ++saveCount_;
        }
    };
    co_await saves_.run(std::move(step));
}

QCoro::Task<void> ProbeCache::flush() {
    // An empty step joins the queue behind the saves already waiting, so its end means they are
    // done.
    auto nothing = [] {};
    co_await saves_.run(nothing);
}
