/*
 * Turns a title into a search query, an answer into sorted hits and a file name from the service
 * into a local one. Bad input in an answer is treated in two ways: a wrong overall shape gives an
 * empty list and a hit without a usable file is skipped, while a text or count of the wrong kind
 * throws and costs the whole answer, hits already read included. The functions share no changing
 * state.
 */
#include "app/player/open_subtitles.h"

#include "app/player/subtitle_names.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// The parts of the client that read and make text only (no network, no stores): the language
// table, the query, the search answer and the names of downloads. Kept apart so the fuzz
// target of the answers builds on Qt Core alone.

namespace names = subtitle_names::open_subtitles;

namespace {

// A JSON number that is a whole number (Qt's JSON does not tell 9 from 9.0).
bool isInteger(const QJsonValue& value) {
    if (!value.isDouble()) {
        return false;
    }
    // 12.0 passes and 12.5 does not. The bound lies below 2^53, up to which a double holds every
    // whole number exactly, so the cast to qint64 in parseSearch() keeps the id as it was read.
    const double number = value.toDouble();
    return std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e15;
}

// Text or absent (null counts as absent); another kind fails the parse.
QString optionalText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return QString();
    }
    if (!value.isString()) {
        throw SubtitleParseError(std::string("the search answer's \"") + key + "\" is no text");
    }
    return value.toString();
}

// Dart's idea of an extension: from the last "." of the name, not counting a leading one.
bool hasExtension(const QString& name) {
    // "a.srt" has its dot at 1 and passes; ".srt" has it at 0 and does not. "film." passes too,
    // although nothing follows the dot.
    return name.lastIndexOf(QLatin1Char('.')) > 0;
}

} // namespace

const QList<SubtitleLanguage>& OpenSubtitles::languages() {
    static const QList<SubtitleLanguage> list{
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("my"), QStringLiteral("မြန်မာ")},
        {QStringLiteral("th"), QStringLiteral("ไทย")},
        {QStringLiteral("zh-cn"), QStringLiteral("中文")},
        {QStringLiteral("ja"), QStringLiteral("日本語")},
        {QStringLiteral("ko"), QStringLiteral("한국어")},
        {QStringLiteral("hi"), QStringLiteral("हिन्दी")},
    };
    return list;
}

QString OpenSubtitles::cleanQuery(const QString& title) {
    static const QRegularExpression separators(QStringLiteral("[._]+"));
    // The lazy match ends at the first closing bracket of whatever kind, so "[A] Film [B]" loses
    // both parts and keeps "Film".
    static const QRegularExpression brackets(QStringLiteral("[\\[\\(\\{].*?[\\]\\)\\}]"));
    // \b stays ASCII here, as the tags are.
    static const QRegularExpression releaseTags(
        QStringLiteral("\\b(2160p|1080p|720p|480p|360p|4k|uhd|hdr|bluray|blu-ray|brrip|bdrip|"
                       "webrip|web-dl|webdl|hdtv|dvdrip|hdrip|x264|x265|h264|h265|hevc|aac|ac3|"
                       "dts|10bit)\\b.*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression spaces(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);

    QString name = title;
    // Without a slash of either kind both searches give -1, and mid(0) keeps the whole title.
    const qsizetype slash =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        name.truncate(dot);
    }
    // The order matters: "_" is a word character, so in "Film_1080p" the \b before the tag matches
    // only once the underscore is a space. "The.Movie_2010.[Grp].1080p.x264.mkv" has lost ".mkv"
    // by now; it becomes "The Movie 2010 [Grp] 1080p x264", then loses "[Grp]", then everything
    // from "1080p" on, and ends as "The Movie 2010".
    name.replace(separators, QStringLiteral(" "));
    name.replace(brackets, QStringLiteral(" "));
    name.replace(releaseTags, QStringLiteral(" "));
    name.replace(spaces, QStringLiteral(" "));
    return name.trimmed();
}

QList<SubtitleResult> OpenSubtitles::parseSearch(const QString& body) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return {};
    }
    const QJsonValue data = document.object().value(QLatin1String(names::data));
    if (!data.isArray()) {
        return {};
    }
    QList<SubtitleResult> hits;
    for (const QJsonValue& element : data.toArray()) {
        const QJsonObject attributes =
            element.toObject().value(QLatin1String(names::attributes)).toObject();
        const QJsonValue files = attributes.value(QLatin1String(names::files));
        if (!files.isArray() || files.toArray().isEmpty()) {
            continue;
        }
        // Only the first file of a hit is offered; further ones are ignored.
        const QJsonValue first = files.toArray().first();
        const QJsonValue fileId = first.toObject().value(QLatin1String(names::fileId));
        if (!first.isObject() || !isInteger(fileId)) {
            continue;
        }
        SubtitleResult hit;
        hit.fileId = static_cast<qint64>(fileId.toDouble());
        const QString release = optionalText(attributes, names::release).trimmed();
        const QString fileName = optionalText(first.toObject(), names::fileName).trimmed();
        // Called for its check alone: a language that is neither text nor absent throws, and the
        // value is not used.
        optionalText(attributes, names::language);
        // Text of only spaces was trimmed to nothing above, so it falls through to the next
        // choice; with neither name, file 42 is shown as "#42".
        hit.name = !release.isEmpty()    ? release
                   : !fileName.isEmpty() ? fileName
                                         : QStringLiteral("#") + QString::number(hit.fileId);
        const QJsonValue count = attributes.value(QLatin1String(names::downloadCount));
        if (!count.isUndefined() && !count.isNull()) {
            if (!count.isDouble()) {
                throw SubtitleParseError("the search answer's \"download_count\" is no number");
            }
            // 12.7 counts as 12. The clamp keeps the value inside the range of qint64, since
            // converting a double beyond it is undefined in C++.
            const double value = std::trunc(count.toDouble());
            hit.downloadCount =
                std::isfinite(value) ? static_cast<qint64>(std::clamp(value, -9.0e18, 9.0e18)) : 0;
        }
        hits.append(hit);
    }
    // Stable, so hits with equal counts keep the service's order: counts of 5, 9, 5 give the 9,
    // then the first 5, then the second.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const SubtitleResult& a, const SubtitleResult& b) {
                         return a.downloadCount > b.downloadCount;
                     });
    return hits;
}

QString OpenSubtitles::downloadName(qint64 fileId, const QJsonValue& fileName) {
    QString name = fileName.isString() ? fileName.toString() : QString();
    // Without this a name such as "a/b.srt/" would have an empty last segment; so it gives
    // "b.srt".
    while (name.endsWith(QLatin1Char('/'))) {
        name.chop(1);
    }
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    // A name that is not text arrives here empty. For file 42 the result is then
    // "42-subtitle-42.srt".
    if (name.isEmpty() || name == u"." || name == u"..") {
        name = QStringLiteral("subtitle-") + QString::number(fileId) + QStringLiteral(".srt");
    } else if (!hasExtension(name)) {
        name += QStringLiteral(".srt");
    }
    // The id keeps equal names of different files apart ("42-en.srt", "43-en.srt"), while fetching
    // the same file under the same name again replaces the earlier copy.
    return QString::number(fileId) + QLatin1Char('-') + name;
}
