/*
 * Finds, stores and downloads the lyrics of songs, and keeps a timing offset for each. Saved
 * copies and neighbouring files are read and written by plain functions on a worker thread, which
 * get finished paths and report through return values; the coroutines await them and turn errors
 * into exceptions. Online lookups pass through ask(), which separates "no such song" from failure,
 * then through fromJson() or pickBest(). Whatever the source, Lyrics::parse() decides whether a
 * text holds lyrics at all. The offsets live together in one JSON preference, which is read whole
 * and written back whole.
 */
#include "app/music/lyrics_service.h"

#include "app/music/music_logging.h"
#include "app/music/unicode_trim.h"
#include "app/platform/http_exchange.h"
#include "app/platform/preferences.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/stored_value.h"

#include <qcoro/qcorofuture.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

// Used when no address is stored, and also when the stored one is unusable.
const char kDefaultAddress[] = "https://lrclib.net";
const QByteArray kUserAgent = QByteArrayLiteral("Vexalune (https://vexalune.app)");

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
    // would hold it back for a next call that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on the conversion to QString, so the error check has to come after this
    // line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// The whole file when it exists and is at most LyricsService::kMostFileBytes.
std::optional<QByteArray> readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Read one byte more than allowed: a file that grows meanwhile is caught too.
    QByteArray bytes = file.read(LyricsService::kMostFileBytes + 1);
    // Exactly kMostFileBytes bytes still pass. A read error discards what was read, so half a file
    // is never shown as the whole lyrics.
    if (bytes.size() > LyricsService::kMostFileBytes || file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

// Worker thread.
std::optional<Lyrics> findLocal(const QString& saved, const std::optional<QString>& file) {
    // Each source has to yield parsed lyrics to win; a saved copy that is missing, too large, not
    // UTF-8 or without lyrics just passes the search on. Strict decoding fits here because
    // writeSaved() writes UTF-8.
    if (const std::optional<QByteArray> bytes = readSmallFile(saved)) {
        if (const std::optional<QString> text = strictUtf8(*bytes)) {
            if (std::optional<Lyrics> lyrics = Lyrics::parse(*text)) {
                return lyrics;
            }
        }
    }
    if (!file) {
        return std::nullopt;
    }
    // The order is the preference: for "song.mp3" it tries "song.lrc", then "song.txt". These
    // files may be in another encoding, hence decode() with its Latin-1 fallback.
    for (const char* extension : {"lrc", "txt"}) {
        const QString path = LyricsService::sibling(*file, QString::fromLatin1(extension));
        if (const std::optional<QByteArray> bytes = readSmallFile(path)) {
            if (std::optional<Lyrics> lyrics = Lyrics::parse(LyricsService::decode(*bytes))) {
                return lyrics;
            }
        }
    }
    return std::nullopt;
}

// Worker thread. The error's text, empty on success.
QString writeSaved(const QString& path, const QString& text) {
    // Blank is judged with the same trim as in Lyrics::parse(), so a text that parses as empty is
    // not kept as a file.
    if (unicode_trim::trim(text).isEmpty()) {
        QFile file(path);
        // A copy that does not exist counts as deleted, so forget() can be given songs that never
        // had one.
        if (file.exists() && !file.remove()) {
            return QStringLiteral("could not delete %1: %2").arg(path, file.errorString());
        }
        return {};
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return QStringLiteral("could not make the folder of %1").arg(path);
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(). Any return before
    // that leaves the previous copy untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("could not write %1: %2").arg(path, file.errorString());
    }
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return QStringLiteral("could not write %1: %2").arg(path, file.errorString());
    }
    return {};
}

// The stored offsets by song id, in milliseconds, and whether the stored value was damaged, which
// setOffset() needs to know before it writes over it.
struct OffsetsRead {
    // An empty object rather than JSON null: erasing a key from null throws, and setOffset() may
    // erase before anything was stored.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    bool damaged = false;
};

OffsetsRead readOffsets() {
    StoredValue::JsonRead stored =
        StoredValue::readJson(PreferenceKeys::lyricsOffsets, StoredValue::Kind::Object);
    OffsetsRead offsets;
    offsets.damaged = stored.damaged;
    for (auto it = stored.value.begin(); it != stored.value.end(); ++it) {
        // Entries that are not integers are left out, which lets offsetOf() call get<qint64>()
        // without a type check. They also disappear from the preference at the next setOffset().
        if (const std::optional<qint64> ms = StoredValue::asInteger(it.value())) {
            offsets.object[it.key()] = *ms;
        }
    }
    return offsets;
}

// For error messages: 12000 ms reads "12", 1500 ms reads "1.5".
QString seconds(milliseconds limit) {
    return QString::number(static_cast<double>(limit.count()) / 1000.0);
}

// One GET of the web service: the JSON value of a 200 answer, none for 404.
QCoro::Task<std::optional<QJsonValue>> ask(QString path, QList<QPair<QString, QString>> parameters,
                                           milliseconds step) {
    QUrl url = LyricsService::baseAddress();
    QString prefix = url.path();
    // The configured address may have a path of its own. Every path passed in begins with a slash,
    // so those at the end are dropped: "/lrc/" and "/api/get" join to "/lrc/api/get".
    while (prefix.endsWith(u'/')) {
        prefix.chop(1);
    }
    url.setPath(prefix + path);
    // Every value percent-encoded by us: QUrlQuery would leave "+" as it is, which the service
    // reads as a space.
    QByteArray query;
    for (const auto& [name, value] : parameters) {
        if (!query.isEmpty()) {
            query += '&';
        }
        // Names and values are encoded before they are joined, so a "&" or "=" in a title cannot
        // split the query; "A+B" is sent as "A%2BB".
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    // StrictMode takes the text as already encoded and leaves its percent signs alone. It also
    // replaces any query the configured address had.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    url.setFragment(QString());

    HttpExchangeRequest request;
    request.url = std::move(url);
    request.headers.append({QByteArrayLiteral("User-Agent"), kUserAgent});
    request.redirects = HttpExchangeRequest::Redirects::Follow;
    request.idleLimit = step;
    request.bodyLimit = step;
    request.maxBody = LyricsService::kMostAnswerBytes + 1;
    request.overflow = HttpExchangeRequest::Overflow::Cut;
    // An error status is an answer too (404: no such song), read with its body.
    const HttpExchangeResult result = co_await HttpExchange::run(std::move(request));
    // Only a complete exchange goes on. A cut body is refused rather than parsed, and each failure
    // leaves as std::runtime_error with a text fit for showing.
    switch (result.outcome) {
    case HttpExchangeResult::Outcome::Complete:
        break;
    case HttpExchangeResult::Outcome::Cut:
    case HttpExchangeResult::Outcome::TooLarge:
        throw std::runtime_error("LRCLIB response too large");
    case HttpExchangeResult::Outcome::IdleTimeout:
    case HttpExchangeResult::Outcome::TimedOut:
        throw std::runtime_error(
            QStringLiteral("LRCLIB timed out after %1 s").arg(seconds(step)).toStdString());
    case HttpExchangeResult::Outcome::StatusRefused:
    case HttpExchangeResult::Outcome::Failed:
        throw std::runtime_error("LRCLIB: " + result.errorText.toStdString());
    }
    // Comes before the status, so a body of malformed UTF-8 fails even with a 404. The text serves
    // only as a check; the JSON parser below gets the raw bytes.
    const std::optional<QString> text = strictUtf8(result.body);
    if (!text) {
        throw std::runtime_error("LRCLIB answer is not UTF-8");
    }
    // Not an error: fetchOnline() goes on to the search after this, whereas an exception would end
    // the lookup.
    if (result.status == 404) {
        co_return std::nullopt;
    }
    if (result.status != 200) {
        throw std::runtime_error("LRCLIB " + std::to_string(result.status));
    }
    // Wrapped in an array, so that any JSON value parses (QJsonDocument takes only an object or
    // an array at the top).
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + result.body + QByteArray("]"), &error);
    // The wrapping would let some bad bodies through: an empty one becomes "[]" with no element,
    // and "1,2" becomes two. Asking for exactly one element refuses both.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        throw std::runtime_error("LRCLIB answer is not JSON");
    }
    co_return document.array().at(0);
}

// Set only by tests, before any lookup runs.
QString g_folderForTesting;

} // namespace

void LyricsService::setSavedFolderForTesting(QString folder) {
    g_folderForTesting = std::move(folder);
}

QString LyricsService::savedFolder() {
    if (!g_folderForTesting.isEmpty()) {
        return g_folderForTesting;
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/lyrics");
}

QString LyricsService::savedPath(const QString& id) {
    // The readable part alone is ambiguous: ids "a/b" and "a_b" both give "a_b". The hash, taken
    // over the whole unchanged id, tells them apart. The name is at most 64 + 1 + 40 + 4 = 109
    // characters. Changing any part of this scheme would orphan the copies already saved.
    QString safe = id.right(kNameTail);
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
                          (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!kept) {
            c = u'_';
        }
    }
    const QByteArray hash = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex();
    return savedFolder() + u'/' + safe + u'-' + QString::fromLatin1(hash) + QStringLiteral(".lrc");
}

QString LyricsService::sibling(const QString& file, const QString& extension) {
    // Both separators are accepted, and without one this is -1, which makes the comparison below
    // work for a bare file name too.
    const qsizetype slash = std::max(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\'));
    const qsizetype dot = file.lastIndexOf(u'.');
    // Only a dot inside the file name, after its first character, starts an extension.
    const QString base = dot > slash + 1 ? file.left(dot) : file;
    return base + u'.' + extension;
}

QString LyricsService::decode(const QByteArray& bytes) {
    if (std::optional<QString> text = strictUtf8(bytes)) {
        return *text;
    }
    // Latin-1 gives every byte a character, so this fallback cannot fail, though text in another
    // encoding will read wrongly.
    return QString::fromLatin1(bytes);
}

QUrl LyricsService::baseAddress() {
    // Read again for each request, so a changed preference takes effect at the next one. Without
    // installed preferences the default applies.
    Preferences* preferences = Preferences::installed();
    const std::optional<QString> stored =
        preferences != nullptr ? preferences->getString(PreferenceKeys::lyricsAddress)
                               : std::nullopt;
    const QUrl url(stored.value_or(QString::fromLatin1(kDefaultAddress)), QUrl::StrictMode);
    // QUrl accepts relative addresses and other schemes as valid, so the scheme and host are
    // checked as well. Anything else falls back to the default instead of failing.
    if (url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") &&
        !url.host().isEmpty()) {
        return url;
    }
    return QUrl(QString::fromLatin1(kDefaultAddress));
}

QCoro::Task<std::optional<Lyrics>> LyricsService::local(QString id, std::optional<QString> file) {
    // A named future of a plain function: GCC 12 frees a lambda temporary awaited in place.
    QFuture<std::optional<Lyrics>> finding = QtConcurrent::run(&findLocal, savedPath(id), file);
    std::optional<Lyrics> found = co_await finding;
    co_return found;
}

QCoro::Task<void> LyricsService::save(QString id, QString text) {
    QFuture<QString> writing = QtConcurrent::run(&writeSaved, savedPath(id), text);
    // The worker hands the error back as text, and it becomes an exception only after the await,
    // in the coroutine of the caller who awaits save().
    const QString error = co_await writing;
    if (!error.isEmpty()) {
        throw std::runtime_error(error.toStdString());
    }
}

QCoro::Task<void> LyricsService::forget(QSet<QString> ids) {
    for (const QString& id : ids) {
        // Inside the loop, so that one copy that cannot be deleted does not stop the rest. The
        // empty text is what makes save() delete; the songs are handled one after another.
        try {
            co_await save(id, QString());
        } catch (const std::exception& error) {
            qCDebug(lcMusic) << "saved lyrics not removed:" << error.what();
        }
    }
}

QCoro::Task<microseconds> LyricsService::offsetOf(QString id) {
    const OffsetsRead offsets = readOffsets();
    const auto found = offsets.object.find(id.toStdString());
    if (found == offsets.object.end()) {
        co_return microseconds{0};
    }
    const qint64 ms = found->get<qint64>();
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000;
    // A stored number can be any 64-bit value; clamping first keeps the multiplication from
    // overflowing. A stored 250 gives 250000 microseconds.
    co_return microseconds{std::clamp(ms, -limit, limit) * 1000};
}

QCoro::Task<void> LyricsService::setOffset(QString id, microseconds offset) {
    // The whole object is read, changed and written with no await in between, so no other
    // coroutine on this thread can slip in and have its change lost.
    OffsetsRead offsets = readOffsets();
    // Division drops the remainder toward zero: 1999 microseconds are stored as 1 ms, and anything
    // between -1 and 1 ms counts as zero and removes the entry.
    const qint64 ms = offset.count() / 1000;
    if (ms == 0) {
        offsets.object.erase(id.toStdString());
    } else {
        offsets.object[id.toStdString()] = ms;
    }
    PreferenceBatch batch;
    // The damage flag has to go into the batch along with the new value, because the set() below
    // replaces what was stored.
    batch.keepAsideIf(offsets.damaged, PreferenceKeys::lyricsOffsets);
    batch.set(PreferenceKeys::lyricsOffsets, StoredValue::encode(offsets.object));
    batch.commit();
    co_return;
}

std::optional<Lyrics> LyricsService::fromJson(const QJsonObject& record) {
    if (record.value(QStringLiteral("instrumental")).toBool(false)) {
        return std::nullopt;
    }
    const QJsonValue synced = record.value(QStringLiteral("syncedLyrics"));
    if (synced.isString()) {
        // Synced text with fewer than two stamps still parses, as plain lyrics, and is then used
        // in preference to the "plainLyrics" field. That field is reached only when this one is
        // missing, not a string or without lyrics.
        if (std::optional<Lyrics> lyrics = Lyrics::parse(synced.toString())) {
            return lyrics;
        }
    }
    const QJsonValue plain = record.value(QStringLiteral("plainLyrics"));
    if (plain.isString()) {
        return Lyrics::parse(plain.toString());
    }
    return std::nullopt;
}

// The score is the difference in seconds plus a penalty for plain lyrics, and the lowest wins. For
// a song of 200 s, synced lyrics of 205 s score 5 and beat plain ones of 200 s, which score 6;
// synced ones of 207 s score 7 and lose.
std::optional<Lyrics> LyricsService::pickBest(const QJsonArray& results, microseconds duration) {
    std::optional<Lyrics> best;
    double bestScore = std::numeric_limits<double>::infinity();
    const double songSeconds =
        static_cast<double>(std::chrono::duration_cast<milliseconds>(duration).count()) / 1000.0;
    for (const QJsonValue& result : results) {
        if (!result.isObject()) {
            continue;
        }
        const QJsonObject record = result.toObject();
        std::optional<Lyrics> lyrics = fromJson(record);
        if (!lyrics) {
            continue;
        }
        const QJsonValue length = record.value(QStringLiteral("duration"));
        double score = 0;
        // With the song's length or the record's unknown there is nothing to compare, and the
        // record counts as an exact match instead of being dropped.
        if (duration >= microseconds{1} && length.isDouble()) {
            score = std::abs(length.toDouble() - songSeconds);
        }
        // Tested before the penalty, so plain lyrics 10 s off stay in the running with a score of
        // 16. Written as a negation so that a NaN would be skipped as well.
        if (!(score <= 12.0)) {
            continue;
        }
        if (!lyrics->synced()) {
            score += 6.0;
        }
        // Strictly less, so the earlier of two equal scores stays and the service's own order
        // breaks ties. The infinite start lets the first candidate in.
        if (score < bestScore) {
            bestScore = score;
            best = std::move(lyrics);
        }
    }
    return best;
}

namespace {

using Parameters = QList<QPair<QString, QString>>;

// Built outside the coroutine: GCC 12 miscompiles initializer lists in a coroutine frame.
Parameters exactParameters(const LyricsQuery& query) {
    // Cut to whole seconds, so 200.9 s is sent as 200; pickBest() works with the milliseconds
    // instead.
    const qint64 wholeSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(query.duration).count();
    return {{QStringLiteral("track_name"), query.title},
            {QStringLiteral("artist_name"), query.artist.value_or(QString())},
            {QStringLiteral("album_name"), query.album.value_or(QString())},
            {QStringLiteral("duration"), QString::number(wholeSeconds)}};
}

Parameters searchParameters(const LyricsQuery& query) {
    Parameters parameters;
    parameters.append({QStringLiteral("track_name"), query.title});
    // An unknown artist is left out rather than sent empty. Album and duration are not part of the
    // search; the duration is applied to the results by pickBest().
    if (query.artist) {
        parameters.append({QStringLiteral("artist_name"), *query.artist});
    }
    return parameters;
}

} // namespace

QCoro::Task<std::optional<Lyrics>> LyricsService::fetchOnline(LyricsQuery query) {
    // The exact lookup is tried only when all its fields are known. A 404, an answer that is no
    // object, or a record without usable lyrics, an instrumental one included, leads on to the
    // search. An exception from ask() ends the whole lookup, so the search is not tried after a
    // time-out.
    if (query.artist && query.album && query.duration > microseconds{0}) {
        const std::optional<QJsonValue> exact =
            co_await ask(QStringLiteral("/api/get"), exactParameters(query), query.stepLimit);
        if (exact && exact->isObject()) {
            if (std::optional<Lyrics> lyrics = fromJson(exact->toObject())) {
                co_return lyrics;
            }
        }
    }
    // A second request with its own full step limit, so a lookup that needs both can take about
    // twice as long.
    const std::optional<QJsonValue> found =
        co_await ask(QStringLiteral("/api/search"), searchParameters(query), query.stepLimit);
    if (!found || !found->isArray()) {
        co_return std::nullopt;
    }
    co_return pickBest(found->toArray(), query.duration);
}
