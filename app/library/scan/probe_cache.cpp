/*
 * Answers a scan from remembered probe results and asks the host only about files that are new or
 * changed. details() first awaits load(), has a worker split the found files into hits and misses
 * against a copy of entries_, probes the misses in batches, stores the answers and then saves. The
 * workers see only copies, so entries_ needs no lock. The object can be destroyed during a
 * co_await, so a token of alive_ is taken beforehand and checked before members are touched again.
 * File writes pass one after another through saves_.
 */
#include "app/library/scan/probe_cache.h"

#include "app/library/scan/media_logging.h"
#include "app/library/scan/probe_cache_file.h"

#include <qcoro/qcorofuture.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// ---- reading -----------------------------------------------------------------------------

struct CacheLoadResult {
    ProbeCache::Entries entries;
    QString damagedCopy;
};

QString _setAside(const QString& path) {
    // The time goes down to milliseconds to keep the names of several damaged files apart.
    // QFile::rename does not overwrite an existing file, so a clash ends in the failure branch and
    // not in a lost copy.
    const QString aside =
        path + QStringLiteral(".damaged-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (QFile::rename(path, aside)) {
        qCWarning(lcMedia) << "The probe cache could not be read; it was kept as" << aside
                           << "and is rebuilt";
        return aside;
    }
    qCWarning(lcMedia) << "The probe cache could not be read nor set aside:" << path;
    return {};
}

// On a worker.
CacheLoadResult _readFile(const QString& path) {
    CacheLoadResult result;
    // No path and no file both mean a first start: the result is empty and nothing is set aside.
    if (path.isEmpty() || !QFile::exists(path)) {
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.damagedCopy = _setAside(path);
        return result;
    }
    const QByteArray bytes = file.readAll();
    // readAll() reports no failure itself and may return only part of the file, so the error state
    // is read right after it. Bytes from a failed read are not decoded.
    const bool readWhole = file.error() == QFileDevice::NoError;
    // Closed before a possible _setAside(), because Windows refuses to rename a file that is still
    // open.
    file.close();
    std::optional<ProbeCacheEntries> entries;
    if (readWhole) {
        entries = ProbeCacheFile::decode(bytes);
    }
    if (entries) {
        result.entries = std::move(*entries);
    } else {
        result.damagedCopy = _setAside(path);
    }
    return result;
}

// ---- writing -----------------------------------------------------------------------------

// On a worker.
bool _writeFile(const QString& path, const ProbeCache::Entries& entries) {
    const QByteArray text = ProbeCacheFile::encode(entries);
    // The result is not looked at: if the folder could not be made, the open below fails and logs
    // the reason.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcMedia) << "Cannot write the probe cache" << path << file.errorString();
        return false;
    }
    // A short write, as on a full disk, and a failed commit end the same way. The error text is
    // logged before cancelWriting() discards the temporary file.
    if (file.write(text) != text.size() || !file.commit()) {
        qCWarning(lcMedia) << "Cannot write the probe cache" << path << file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

// ---- matching ----------------------------------------------------------------------------

struct CacheMatch {
    QHash<QString, ProbeDetails> details;
    QList<FoundFile> missing;
    QStringList prunable;
};

QString _directoryOf(const QString& path) {
    // A file directly under the root, such as "/a.mp3", and a name without a slash both give an
    // empty directory.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

QString _extensionOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder: "/m/v1.2/track" has no extension, while
    // "/m/v1.2/Track.FLAC" gives "flac". With neither character both positions are -1, which also
    // gives none. The result is lower case, so `pruneExtensions` has to hold lower-case texts
    // without the dot.
    return dot <= slash ? QString() : path.mid(dot + 1).toLower();
}

// On a worker.
CacheMatch _match(const QList<FoundFile>& found, const ProbeCache::Entries& entries,
                  const std::optional<QSet<QString>>& pruneExtensions) {
    CacheMatch match;
    match.details.reserve(found.size());
    QSet<QString> foundPaths;
    QSet<QString> foundDirectories;
    if (pruneExtensions) {
        foundPaths.reserve(found.size());
    }
    for (const FoundFile& file : found) {
        const auto it = entries.constFind(file.path);
        // Both size and time must be equal. A file with an older time than its entry, for example
        // one restored from a backup, is probed again too.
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
    // Absence counts as evidence only in directories where this scan found something. If /a/1.mp3
    // was found, a cached /a/2.mp3 can be pruned, but /b/3.mp3 stays, since /b may just not have
    // been scanned or be offline.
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

// Declared ahead because maps and values convert each other recursively.
QVariant _variantFrom(const engine::EncodableValue& value);

// Gives a map key the text form that JSON needs. Integer 1 and text "1" both become "1", so in
// _mapFrom() the one visited later replaces the other. A key of another kind, such as a list,
// gives an empty text.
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
        if (value.asBytes()) {
            continue;
        }
        const QString text = _keyText(key);
        // An empty text is ambiguous: it is kept when the key really was the text "", and skipped
        // when _keyText() had no form for it.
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
        // qlonglong is also the type both file readers produce for integers, so fresh details and
        // details loaded from the file carry the same type.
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
            // Bytes are dropped without a placeholder, so later items of the list move up one
            // place.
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

ProbeCache::ProbeCache(QString file) : file_(std::move(file)) {}

ProbeDetails ProbeCache::detailsFrom(const engine::EncodableValue& answer) {
    const engine::EncodableMap* map = answer.asMap();
    return map ? _mapFrom(*map) : ProbeDetails();
}

QCoro::Task<void> ProbeCache::load() {
    if (loaded_) {
        co_return;
    }
    // The shared read is created once; a caller arriving while it runs finds it valid and awaits
    // the same one. A second read could replace entries_ after details() had already added
    // answers.
    if (!loading_.isValid()) {
        loading_ = async::SharedResult<void>([this]() -> QCoro::Task<void> {
            const auto token = alive_.token();
            CacheLoadResult result = co_await QtConcurrent::run(&_readFile, file_);
            if (!token.alive()) {
                co_return;
            }
            entries_ = std::move(result.entries);
            if (!result.damagedCopy.isEmpty()) {
                damagedCopy_ = result.damagedCopy;
            }
            // Set after entries_ is filled, with no suspension in between, so whoever sees loaded_
            // true sees the entries as well.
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
    // The worker matches against a copy of entries_, so another details() call may insert
    // meanwhile without disturbing the iteration.
    CacheMatch match = co_await QtConcurrent::run(&_match, found, entries_, pruneExtensions);
    if (!token.alive()) {
        co_return {};
    }
    QHash<QString, ProbeDetails> result = std::move(match.details);
    bool changed = false;
    for (qsizetype start = 0; start < match.missing.size(); start += kBatchSize) {
        // The last batch may be smaller: 150 missing files are asked as 0 to 63, 64 to 127 and 128
        // to 149.
        const qsizetype end = std::min(start + kBatchSize, match.missing.size());
        QStringList paths;
        paths.reserve(end - start);
        for (qsizetype i = start; i < end; ++i) {
            paths.append(match.missing[i].path);
        }
        engine::EncodableValue answer;
        try {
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
            // Answers are matched to files by position alone, so the prober must keep the order of
            // `paths`.
            const auto j = std::size_t(i - start);
            if (list && j < list->size()) {
                ProbeDetails details = detailsFrom((*list)[j]);
                // Copied into the cache first and moved into the result second; the other order
                // would cache emptied details. A null answer is stored as empty details, and the
                // next scan then counts it as a hit.
                entries_.insert(file.path, {file.size, file.modifiedMs, details});
                result.insert(file.path, std::move(details));
                changed = true;
            } else {
                // Not known now, but not known to be nothing either: asked again next time.
                result.insert(file.path, ProbeDetails());
            }
        }
    }
    // Without a new answer nothing is pruned or written, so a scan made only of hits leaves the
    // file alone.
    if (changed) {
        for (const QString& path : std::as_const(match.prunable)) {
            entries_.remove(path);
        }
        try {
            co_await save();
        } catch (const std::exception& error) {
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
        // entries_ is copied when the step runs, not when save() is called, so a save that had to
        // wait writes the entries as they are at its turn.
        const bool written = co_await QtConcurrent::run(&_writeFile, file_, entries_);
        if (token.alive() && written) {
            ++saveCount_;
        }
    };
    co_await saves_.run(std::move(step));
}

QCoro::Task<void> ProbeCache::flush() {
    // An empty step at the end of the queue: its turn comes once the saves queued before it are
    // done.
    auto nothing = [] {};
    co_await saves_.run(nothing);
}
