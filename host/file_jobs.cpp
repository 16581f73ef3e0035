/*
 * Checks the arguments of the file operations, hands the disk work to FileTransfer, TrashBin or
 * the shell, and turns the outcome into a channel value. A refusal or failure shows in the answer
 * as false, a lower count or a missing id. Copies and moves go file by file, with one running byte
 * count for the progress and the stop looked at between files as well as passed down.
 */
#include "host/file_jobs.h"

#include "engine/files_channel_names.h"
#include "host/platform/file_transfer.h"
#include "host/platform/host_log.h"
#include "host/platform/trash_bin.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace fc = engine::files_channel;

namespace {

engine::EncodableList listOf(const QStringList& texts) {
    engine::EncodableList list;
    list.reserve(std::size_t(texts.size()));
    for (const QString& text : texts) {
        list.emplace_back(text);
    }
    return list;
}

// The folder without a trailing "/", when it is a plain absolute path.
std::optional<QString> folderPath(const QString& folder) {
    if (!FileTransfer::isPlainPath(folder)) {
        return std::nullopt;
    }
    // "/films/" becomes "/films", and the root becomes an empty string, so that adding "/" and a
    // name gives "/name" and not "//name".
    QString clean = QDir::cleanPath(folder);
    return clean == u"/" ? QString() : clean;
}

// The dot is part of the result and the last one counts: "a.b.mkv" gives ".mkv", a name without a
// dot gives an empty string.
QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

engine::EncodableValue FileJobs::trashedVideos(const QStringList& folders,
                                               const QStringList& extensions) {
    QSet<QString> wanted;
    for (const QString& extension : extensions) {
        wanted.insert(extension.toLower());
    }
    const QList<TrashBin::Entry> entries = TrashBin::list(folders, wanted);
    engine::EncodableList list;
    list.reserve(std::size_t(entries.size()));
    for (const TrashBin::Entry& entry : entries) {
        engine::EncodableMap map;
        map.reserve(4);
        map.insert(fc::kId, entry.pathInTrash);
        // The original path is a plain absolute path: its name is what follows the last "/".
        map.insert(fc::kName, entry.originalPath.sliced(entry.originalPath.lastIndexOf(u'/') + 1));
        map.insert(fc::kSize, std::int64_t(entry.size));
        // The key is left out when the time of deletion is not known, so the application has to
        // expect maps without it.
        if (entry.deleted) {
            map.insert(fc::kDeleted, std::int64_t(*entry.deleted));
        }
        list.emplace_back(std::move(map));
    }
    return list;
}

engine::EncodableValue FileJobs::setTrashed(ShellServices& shell, const QStringList& ids,
                                            bool trashed) {
    return listOf(trashed ? shell.recycle(ids) : TrashBin::restore(ids));
}

engine::EncodableValue FileJobs::deleteForever(const QStringList& ids) {
    return listOf(TrashBin::deleteForever(ids));
}

engine::EncodableValue FileJobs::createFolder(const QString& path) {
    // A folder whose name starts with "." would be hidden from the library's scan.
    QString name = path;
    // The slashes must go first: the file name of "/films/.x/" is empty for QFileInfo, and the
    // leading dot would be missed.
    while (name.endsWith(u'/')) {
        name.chop(1);
    }
    if (QFileInfo(name).fileName().startsWith(u'.')) {
        return false;
    }
    const FileTransfer::Outcome made = FileTransfer::makeFolder(path);
    if (made != FileTransfer::Outcome::Done) {
        qCWarning(lcHost) << "a folder could not be made:" << path;
    }
    return made == FileTransfer::Outcome::Done;
}

engine::EncodableValue FileJobs::transfer(const QStringList& ids, const QString& folder, bool move,
                                          std::stop_token stop, const Progress& progress) {
    const std::optional<QString> into = folderPath(folder);
    QStringList carried;
    // The added slash turns the empty string for the root back into "/".
    if (!into || !QFileInfo(*into + u'/').isDir()) {
        qCWarning(lcHost) << "not a folder to carry files into:" << folder;
        // A refusal has the same type as a success: an empty list for a move, 0 for a copy.
        return move ? engine::EncodableValue(listOf(carried)) : engine::EncodableValue(0);
    }
    std::int64_t total = 0;
    for (const QString& id : ids) {
        total += QFileInfo(id).size();
    }
    std::int64_t done = 0;
    // Gets the bytes added since the last report, not a sum, so done runs on across the files.
    const FileTransfer::Progress onBytes = [&](std::int64_t bytes) {
        done += bytes;
        if (progress) {
            progress(done, total);
        }
    };
    for (const QString& id : ids) {
        // Files carried before the stop stay where they are and are still counted in the answer.
        if (stop.stop_requested()) {
            break;
        }
        const QFileInfo source(id);
        // A file that already lies in the folder is skipped, as its target would be the file
        // itself.
        if (!FileTransfer::isPlainPath(id) || source.path() == *into) {
            continue;
        }
        const QString target = *into + u'/' + source.fileName();
        const std::int64_t size = source.size();
        // Remembered so that a finished file counts exactly once. With 100 bytes before and a size
        // of 50, done ends at 150 whether the transfer reported all 50 bytes or, as for a rename,
        // none.
        const std::int64_t before = done;
        const FileTransfer::Outcome outcome =
            move ? FileTransfer::moveFile(id, target, stop, onBytes)
                 : FileTransfer::copyFile(id, target, stop, onBytes);
        if (outcome == FileTransfer::Outcome::Done) {
            carried.append(id);
            // A rename carries the whole file at once.
            done = before + size;
            if (progress) {
                progress(done, total);
            }
        } else {
            qCInfo(lcHost) << (move ? "not moved:" : "not copied:") << id << int(outcome);
        }
    }
    if (move) {
        return listOf(carried);
    }
    return std::int64_t(carried.size());
}

engine::EncodableValue FileJobs::renameVideo(const QStringList& ids, const QString& name) {
    // The count comes first, so first() is not called on an empty list. Extensions are compared
    // with case, so "a.mkv" cannot become "a.MKV".
    if (ids.size() != 1 || name.startsWith(u'.') ||
        extensionOf(name) != extensionOf(QFileInfo(ids.first()).fileName())) {
        return engine::EncodableList();
    }
    if (FileTransfer::rename(ids.first(), name) != FileTransfer::Outcome::Done) {
        return engine::EncodableList();
    }
    return listOf(ids);
}

TransferProgressEvent::TransferProgressEvent(std::int64_t bytesDone, std::int64_t bytesTotal)
    : QEvent(eventType()), done(bytesDone), total(bytesTotal) {}

QEvent::Type TransferProgressEvent::eventType() {
    // The worker makes these events and the UI thread compares their type; a static local is
    // initialised once even when two threads arrive together.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
