/*
 * Turns a playlist name into a file name and moves playlist text to and from disk. Each of the two
 * coroutines hands its blocking work to QtConcurrent and awaits the future, so the calling thread
 * stays free. Failures are logged on the worker and reach the caller only as false or an empty
 * optional.
 */
#include "app/music/music_playlist_files.h"

#include "app/music/music_logging.h"

#include <qcoro/qcorofuture.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

QString MusicPlaylistFiles::exportName(const QString& playlistName) {
    QString name = playlistName;
    for (QChar& c : name) {
        if (QStringView(u"\\/:*?\"<>|").contains(c)) {
            c = u'_';
        }
    }
    return name + QStringLiteral(".m3u");
}

QCoro::Task<bool> MusicPlaylistFiles::write(QString path, QString text) {
    // Path and text are captured by value, so the worker has its own copies.
    QFuture<bool> writing = QtConcurrent::run([path, text] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            qCWarning(lcMusic) << "The playlist file could not be opened:" << file.errorString();
            return false;
        }
        // The result is not tested here because QSaveFile remembers a failed write: commit() then
        // returns false and the existing file stays as it was.
        file.write(text.toUtf8());
        if (!file.commit()) {
            qCWarning(lcMusic) << "The playlist file could not be written:" << file.errorString();
            return false;
        }
        return true;
    });
    co_return co_await writing;
}

QCoro::Task<std::optional<QString>> MusicPlaylistFiles::read(QString path) {
    QFuture<std::optional<QString>> reading = QtConcurrent::run([path]() -> std::optional<QString> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcMusic) << "The playlist file could not be opened:" << file.errorString();
            return std::nullopt;
        }
        // The size of the open file, so a file swapped after a check cannot slip through;
        // reading one byte more than allowed tells a growing file too.
        if (file.size() > kMaxImportBytes) {
            qCWarning(lcMusic) << "The playlist file is too large:" << file.size();
            return std::nullopt;
        }
        const QByteArray bytes = file.read(kMaxImportBytes + 1);
        // Exactly 8388608 bytes pass; the one extra byte makes 8388609 and is refused.
        if (bytes.size() > kMaxImportBytes) {
            qCWarning(lcMusic) << "The playlist file is too large";
            return std::nullopt;
        }
        QStringDecoder decode(QStringDecoder::Utf8);
        // An empty file gives an empty string, which callers can tell from none.
        return QString(decode(bytes));
    });
    co_return co_await reading;
}
