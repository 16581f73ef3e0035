/*
 * Rewrites one song's tag as a single coroutine that hops between the UI thread and workers. It
 * builds both images in memory, stages them as files, has the new one put in place and judges the
 * outcome by the length found afterwards. Failures up to that point are thrown and meet in one
 * catch, which turns them into a false result. Removing the folder and reopening the song follow
 * the catch, so they run after success and failure alike.
 */
#include "app/music/song_tag_writer.h"

#include "app/library/library_service.h"
#include "app/music/music_controller.h"
#include "app/music/music_logging.h"
#include "app/music/song_tag_file.h"

#include <qcoro/qcorofuture.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>

#include <unistd.h>

namespace {

// The one replacement function, held in a function-local static that is built on first use. While
// it is empty, replaceSong goes to the library service.
SongTagWriter::Replace& replaceSeam() {
    static SongTagWriter::Replace replace;
    return replace;
}

QCoro::Task<bool> replaceSong(QString id, QString source) {
    if (replaceSeam()) {
        co_return co_await replaceSeam()(std::move(id), std::move(source));
    }
    co_return co_await LibraryService::writeSong(std::move(id), std::move(source));
}

// The old and the new image of the file, or none when either cannot be had.
struct Images {
    QByteArray old;
    QByteArray fresh;
};

// Runs on a worker, and so does the caller's texts function, which is handed the fields just
// parsed and may merge its edits with them. The old bytes are moved out only after the new image
// has been built from them.
std::optional<Images> buildImages(const QString& path, const SongTagWriter::FieldTexts& texts,
                                  const std::optional<QByteArray>& cover, bool removeCover) {
    SongTagFile file = SongTagFile::read(path);
    if (!file.tag) {
        return std::nullopt;
    }
    std::optional<QByteArray> fresh =
        file.tag->write(file.bytes, texts(file.tag->fields()), cover, removeCover);
    if (!fresh) {
        qCDebug(lcMusic) << "no new tag could be built for" << path;
        return std::nullopt;
    }
    return Images{std::move(file.bytes), std::move(*fresh)};
}

// NewOnly makes the open fail when the path already exists, so nothing is overwritten. flush()
// hands Qt's buffer to the system and fsync() waits for the disk; both must succeed before the
// file counts as staged. A short write counts as a failure too.
bool writeFlushed(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        return false;
    }
    return ::fsync(file.handle()) == 0;
}

// The length of the file, or -1 when it cannot be read. On a worker: a stat may wait on a slow
// disk.
QCoro::Task<qint64> lengthOf(QString path) {
    QFuture<qint64> stat = QtConcurrent::run([path] {
        const QFileInfo info(path);
        return info.exists() ? info.size() : qint64(-1);
    });
    co_return co_await stat;
}

} // namespace

void SongTagWriter::setReplaceForTesting(Replace replace) {
    replaceSeam() = std::move(replace);
}

QCoro::Task<bool> SongTagWriter::write(MediaAssetPtr song, FieldTexts texts,
                                       std::optional<QByteArray> cover, bool removeCover) {
    std::function<QCoro::Task<void>()> reopen;
    // Private to this write (mode 0700), so no other user can plant or read the working files.
    auto folder = std::make_unique<QTemporaryDir>();
    bool written = false;
    try {
        auto finding = song->file();
        const std::optional<QString> path = co_await finding;
        if (!path || !folder->isValid()) {
            throw std::runtime_error("no song file or no working folder");
        }
        // The arguments are copied into the task, so the worker shares no variables with this
        // coroutine while it waits.
        QFuture<std::optional<Images>> building =
            QtConcurrent::run(&buildImages, *path, texts, cover, removeCover);
        const std::optional<Images> images = co_await building;
        if (!images) {
            throw std::runtime_error("the song's tag cannot be rewritten");
        }
        MusicController& controller = MusicController::instance();
        // The player gives up the file only once the new image exists, so a song whose tag cannot
        // be rewritten plays on undisturbed.
        if (controller.isCurrent(song->id)) {
            auto releasing = controller.releaseCurrentFile();
            reopen = co_await releasing;
        }
        const QString oldPath = folder->filePath(QStringLiteral("tag_edit_old.mp3"));
        const QString newPath = folder->filePath(QStringLiteral("tag_edit_new.mp3"));
        // The two images go to the disk side by side: each waits mostly on its flush.
        QFuture<bool> stagingOld =
            QtConcurrent::run([images, oldPath] { return writeFlushed(oldPath, images->old); });
        QFuture<bool> stagingNew = QtConcurrent::run(
            [images, newPath] { return writeFlushed(newPath, images->fresh); });
        // Both writes are awaited before either result is judged. Throwing after the first would
        // start removing the folder while the other write still runs in it.
        const bool stagedNew = co_await stagingNew;
        const bool stagedOld = co_await stagingOld;
        if (!stagedOld || !stagedNew) {
            throw std::runtime_error("the working files cannot be written");
        }
        auto replacing = replaceSong(song->id, newPath);
        const bool replaced = co_await replacing;
        auto measuring = lengthOf(*path);
        const qint64 length = co_await measuring;
        // Suppose the old image has 5000 bytes and the new one 5400. A length of 5400 after a
        // reported success means written; 5000 means the file still has its old length and is left
        // alone; 3000, or -1 for a missing file, sends the old image back. So does 5400 when the
        // replacement reported failure.
        written = replaced && length == images->fresh.size();
        if (!written && length != images->old.size()) {
            qCWarning(lcMusic) << "a song's new tag did not take; its old bytes go back";
            auto restoring = replaceSong(song->id, oldPath);
            co_await restoring;
        }
    } catch (const std::exception& error) {
        qCDebug(lcMusic) << "tags not written:" << error.what();
        written = false;
    }
    // Removing two song-sized files takes milliseconds: on a worker, not on the UI thread.
    QFuture<void> removing = QtConcurrent::run([gone = std::move(folder)]() mutable { gone.reset(); });
    co_await removing;
    // A song released before a later step failed must reopen too, and co_await is not allowed
    // inside a catch handler, so this stands after it. A failed reopening is logged and does not
    // change the result.
    if (reopen) {
        try {
            co_await reopen();
        } catch (const std::exception& error) {
            qCDebug(lcMusic) << "the song did not reopen after its tags were written:"
                             << error.what();
        }
    }
    co_return written;
}
