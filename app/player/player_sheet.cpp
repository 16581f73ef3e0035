/*
 * Opens a QML file in a bottom sheet by handing it to a fixed frame file, which gets the content's
 * address and properties as two properties of its own. The subtitle search takes the same path and
 * reduces the sheet's answer to a file or none.
 */
#include "app/player/player_sheet.h"

#include "app/look/glass_sheet.h"
#include "app/player/subtitle_log.h"

#include <QColor>

namespace {
// Read by QColor::fromRgba as alpha, red, green, blue: FF makes it opaque.
constexpr unsigned kSheetColor = 0xFF1C1C1E;
constexpr double kMaxHeight = 0.8;
const QString kFrame = QStringLiteral("qrc:/Vexalune/player/PlayerSheetFrame.qml");
const QString kSubtitleSearch = QStringLiteral("qrc:/Vexalune/player/SubtitleSearchSheet.qml");

// Built outside the coroutines (GCC 12 miscompiles some brace lists inside one).
QVariantMap frameProperties(const QUrl& content, const QVariantMap& properties) {
    return {{QStringLiteral("source"), content}, {QStringLiteral("contentProperties"), properties}};
}

QVariantMap searchProperties(const QString& query) {
    return {{QStringLiteral("query"), query}};
}
} // namespace

QCoro::Task<QVariant> showPlayerSheet(QUrl content, QVariantMap properties, bool dark) {
    GlassSheetOptions options;
    options.dark = dark;
    options.backgroundColor = QColor::fromRgba(kSheetColor);
    options.isScrollControlled = true;
    options.maxHeightFraction = kMaxHeight;
    co_return co_await showGlassSheet(QUrl(kFrame), frameProperties(content, properties), options);
}

QCoro::Task<std::optional<QString>> showSubtitleSearch(QString query) {
    QVariant answer;
    // A failure to show the sheet ends here, so callers see it as a search closed without a file.
    try {
        answer = co_await showPlayerSheet(QUrl(kSubtitleSearch), searchProperties(query));
    } catch (const std::exception& error) {
        qCWarning(lcSubtitles) << "the subtitle search could not be shown:" << error.what();
        co_return std::nullopt;
    }
    const QString file = answer.toString();
    // An answer that does not convert to text also gives an empty string and counts as none.
    if (!answer.isValid() || file.isEmpty()) {
        co_return std::nullopt;
    }
    co_return file;
}
