/*
 * Turns a row of loosely typed texts into song metadata and decides from the result whether the
 * song is a recording. Each column passes through one filter that reduces short rows, non-texts
 * and placeholders to an absent value, so numbers are parsed only from what is left and a bad
 * column never spoils the others. isRecording relies on the flag and path filled there and tries
 * the folder names only when the flag is unset.
 */
#include "app/media/audio_info.h"

#include <QStringList>

#include <limits>

namespace {

std::optional<QString> _rowText(const engine::EncodableList& row, std::size_t index) {
    if (index >= row.size()) {
        return std::nullopt;
    }
    const QString* text = row[index].asString();
    if (!text || text->isEmpty() || *text == u"<unknown>") {
        return std::nullopt;
    }
    return *text;
}

// Text that is not wholly a number, or does not fit 64 bits, is absent rather than partly read:
// "12a" gives none, not 12.
std::optional<qint64> _decimal(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text->toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

AudioInfo AudioInfo::fromList(const engine::EncodableList& row) {
    AudioInfo info;
    info.artist = _rowText(row, 0);
    info.album = _rowText(row, 1);
    info.albumKey = _rowText(row, 2);
    info.track = _decimal(_rowText(row, 3)).value_or(0);
    // Zero and negative seconds count as an unknown date, so they do not show up as 1970 or
    // earlier.
    if (const auto seconds = _decimal(_rowText(row, 4)); seconds && *seconds >= 1) {
        info.dateAdded = QDateTime::fromSecsSinceEpoch(*seconds);
    }
    info.recordingFlag = _rowText(row, 5) == QStringLiteral("1");
    info.path = _rowText(row, 6);
    info.title = _rowText(row, 7);
    info.genre = _rowText(row, 8);
    if (const auto ms = _decimal(_rowText(row, 9))) {
        info.duration = std::chrono::milliseconds(*ms);
    }
    info.fileName = _rowText(row, 10);
    info.relativePath = _rowText(row, 11);
    info.mimeType = _rowText(row, 12);
    return info;
}

const QRegularExpression& AudioInfo::recordingFolder() {
    static const QRegularExpression pattern(QStringLiteral(
        "^(calls?|call[ _-]?rec.*|phone[ _-]?rec.*|(voice|sound|audio)[ _-]?(rec.*|notes?|memos?)|"
        "record(er|ings?)?|.*voice notes)$"));
    return pattern;
}

bool AudioInfo::isRecording() const {
    if (recordingFlag) {
        return true;
    }
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList pieces = path.value_or(QString()).toLower().split(separators);
    // Drops the file name, so a file called "calls" in "/music" does not match. Splitting yields
    // at least one piece even for an absent path, so there is something to remove.
    pieces.removeLast();
    for (const QString& piece : std::as_const(pieces)) {
        if (recordingFolder().match(piece).hasMatch()) {
            return true;
        }
    }
    return false;
}
