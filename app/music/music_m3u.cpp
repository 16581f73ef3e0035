/*
 * Turns a list of songs into M3U text, and finds the songs such a text names among the songs of a
 * library. The writer takes a path from a song's info row or builds one from the asset, and skips
 * a song whose path could not stand on one line. The reader first builds two tables over the
 * library, by whole path and by lower-case file name, then walks the lines once and asks the path
 * table before the name table. Nothing is kept between calls.
 */
#include "app/music/music_m3u.h"

#include "app/music/song_rules.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace {

QString withSlashes(QString path) {
    path.replace(u'\\', u'/');
    return path;
}

// The part after the last "/".
QString _fileName(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Percent-decodes UTF-8; none when a "%" is not followed by two hex digits or the bytes are not
// UTF-8.
std::optional<QString> percentDecoded(const QString& text) {
    // The escapes are checked by hand because QByteArray::fromPercentEncoding reports no error for
    // a malformed one. A text ending in "%4" fails here, since i + 2 reaches its size.
    for (qsizetype i = text.indexOf(u'%'); i >= 0; i = text.indexOf(u'%', i + 1)) {
        if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) {
            return std::nullopt;
        }
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
    // Stateless makes a sequence cut off at the end count as an error; otherwise the decoder would
    // hold the bytes back and wait for more.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    return decoded;
}

QString _entryPath(const QString& line) {
    QString path = withSlashes(trimSongText(line));
    static const QString file = QStringLiteral("file://");
    if (path.startsWith(file)) {
        const QString rest = path.mid(file.size());
        path = percentDecoded(rest).value_or(rest);
    }
    return path;
}

// The display name on one line: control characters (a line break above all) become spaces.
QString oneLine(QString text) {
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control) {
            c = u' ';
        }
    }
    return text;
}

} // namespace

QString playlistToM3u(const QList<MediaAssetPtr>& songs, const SongKeys::AudioInfoMap& infos) {
    QString text = QStringLiteral("#EXTM3U\n");
    for (const MediaAssetPtr& song : songs) {
        const auto row = infos.constFind(song->id);
        const bool hasRow = row != infos.cend();
        // Folder and title are joined with nothing between them, so the folder has to bring its
        // own closing slash.
        const QString path = hasRow && row->path ? *row->path
                                                 : song->relativePath.value_or(QString()) +
                                                       song->title.value_or(QString());
        if (path.isEmpty() || path.contains(u'\n') || path.contains(u'\r')) {
            continue;
        }
        const QString title = songTitle(*song, infos).value_or(QString());
        const QString name =
            hasRow && row->artist ? *row->artist + QStringLiteral(" - ") + title : title;
        text += QStringLiteral("#EXTINF:") + QString::number(song->durationSeconds) + u',' +
                oneLine(name) + u'\n' + path + u'\n';
    }
    return text;
}

M3uSongs songsInM3u(const QString& text, const QList<MediaAssetPtr>& library,
                    const SongKeys::AudioInfoMap& infos) {
    // When two songs share a path the later one replaces the earlier; when they share a file name
    // the first one stays.
    QHash<QString, QString> byPath;
    QHash<QString, QString> byName;
    for (const MediaAssetPtr& song : library) {
        const auto row = infos.constFind(song->id);
        std::optional<QString> path;
        if (row != infos.cend() && row->path) {
            path = withSlashes(*row->path);
            byPath.insert(*path, song->id);
        }
        const QString name = (path ? _fileName(*path) : song->title.value_or(QString())).toLower();
        if (!byName.contains(name)) {
            byName.insert(name, song->id);
        }
    }
    M3uSongs found;
    QSet<QString> seen;
    // A line ends at a line feed, a carriage return or both; the empty pieces between a
    // carriage return and its line feed are blank lines, which count for nothing.
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    for (const QString& raw : text.split(lineEnd)) {
        const QString line = trimSongText(raw);
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        // Counted before the lookup, so entries also includes lines that match no song and lines
        // that repeat one.
        ++found.entries;
        const QString path = _entryPath(line);
        std::optional<QString> id;
        // The whole path must match in case too. Failing that, "/old/Song.MP3" still finds a
        // library song stored as "/music/song.mp3" by its name.
        if (const auto byWholePath = byPath.constFind(path); byWholePath != byPath.cend()) {
            id = *byWholePath;
        } else if (const auto byFileName = byName.constFind(_fileName(path).toLower());
                   byFileName != byName.cend()) {
            id = *byFileName;
        }
        if (id && !seen.contains(*id)) {
            seen.insert(*id);
            found.ids.append(*id);
        }
    }
    return found;
}
