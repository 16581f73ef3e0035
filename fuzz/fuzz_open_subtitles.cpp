// OpenSubtitles answers and names: any text parses as a search answer without crashing (or
// fails with the parse error of a wrong kind), every hit it gives has a name and the hits come
// most downloaded first; a file name of an answer always gives a plain name in the subtitles
// folder; a title always gives a trimmed query with single spaces.

#include "app/player/open_subtitles.h"

#include <QJsonValue>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QList<SubtitleResult> hits = OpenSubtitles::parseSearch(text);
        for (qsizetype i = 0; i < hits.size(); ++i) {
            if (hits[i].name.isEmpty() ||
                (i > 0 && hits[i - 1].downloadCount < hits[i].downloadCount)) {
                std::abort();
            }
        }
    } catch (const SubtitleParseError&) {
    }

    const QString name = OpenSubtitles::downloadName(42, QJsonValue(text));
    if (!name.startsWith(QStringLiteral("42-")) || name.contains(QLatin1Char('/')) ||
        name == QStringLiteral("42-.") || name == QStringLiteral("42-..")) {
        std::abort();
    }

    const QString query = OpenSubtitles::cleanQuery(text);
    if (query != query.trimmed() || query.contains(QStringLiteral("  "))) {
        std::abort();
    }
    return 0;
}
