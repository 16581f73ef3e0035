#include "host/platform/trash_bin.h"

#include "host/platform/file_transfer.h"
#include "host/platform/freedesktop_trash.h"
#include "host/platform/host_log.h"
#include "host/platform/trash_info_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kMaxRecordBytes = 64 * 1024;

QString homeTrash() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Trash");
}

bool isDirectory(const QString& path, bool requireSticky = false) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    return !requireSticky || (info.st_mode & S_ISVTX) != 0;
}

// The trash folder holding "<trash>/files/<name>", or empty for another path.
QString trashOf(const QString& pathInTrash) {
    if (!FreedesktopTrash::isTrashLocation(pathInTrash) ||
        QDir::cleanPath(pathInTrash) != pathInTrash) {
        return {};
    }
    const QFileInfo info(pathInTrash);
    return QFileInfo(info.path()).path();
}

// The top folder a trash at `trash` restores relative paths against: the volume's top for
// "<top>/.Trash-<uid>" and "<top>/.Trash/<uid>"; empty for the home trash (absolute paths).
QString topOf(const QString& trash) {
    const QFileInfo info(trash);
    if (info.fileName().startsWith(QStringLiteral(".Trash-"))) {
        return info.path();
    }
    const QFileInfo parent(info.path());
    if (parent.fileName() == QStringLiteral(".Trash")) {
        return parent.path();
    }
    return {};
}

// "Path=" and "DeletionDate=" of a record's "[Trash Info]" group.
struct Record {
    QByteArray path;
    QByteArray date;
};

// Reads the record at `recordPath`, relative to the folder `folder` (AT_FDCWD for a whole path).
std::optional<Record> readRecord(int folder, const QByteArray& recordPath) {
    // Plain system calls: a trash of ten thousand items is read in one go.
    const int fd = ::openat(folder, recordPath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    char buffer[8192];
    QByteArray text;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || text.size() + got > kMaxRecordBytes) {
            if (got > 0) {
                text.clear();
            }
            break;
        }
        text.append(buffer, got);
    }
    ::close(fd);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    Record record;
    bool inGroup = false;
    bool sawGroup = false;
    const QByteArrayView all(text);
    for (qsizetype start = 0; start <= all.size();) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0) {
            end = all.size();
        }
        const QByteArrayView line = all.sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.startsWith('[')) {
            inGroup = line == "[Trash Info]";
            sawGroup = sawGroup || inGroup;
        } else if (inGroup && line.startsWith("Path=")) {
            record.path = line.sliced(5).toByteArray();
        } else if (inGroup && line.startsWith("DeletionDate=")) {
            record.date = line.sliced(13).toByteArray();
        }
    }
    if (!sawGroup || record.path.isEmpty()) {
        return std::nullopt;
    }
    return record;
}

// A .trashinfo DeletionDate ("YYYY-MM-DDThh:mm:ss", local time) as seconds since the epoch;
// none for any other text.
std::optional<qint64> secondsOf(const QByteArray& date) {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    char tail = 0;
    const int read = std::sscanf(date.constData(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day,
                                 &hour, &minute, &second, &tail);
    if (read < 6 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 60) {
        return std::nullopt;
    }
    // mktime looks at the zone file on every call; the items of a trash mostly share their hour,
    // so the start of the last hour asked is kept (per thread: the listing runs on a worker).
    thread_local struct {
        int key = -1;
        qint64 start = 0;
    } lastHour;
    const int key = ((year * 13 + month) * 32 + day) * 24 + hour;
    if (key != lastHour.key) {
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_isdst = -1;
        const std::time_t start = std::mktime(&local);
        if (start == std::time_t(-1)) {
            return std::nullopt;
        }
        lastHour.key = key;
        lastHour.start = qint64(start);
    }
    return lastHour.start + minute * 60 + second;
}

// The entry of "<trash>/files/<name>" from its record, read at `recordPath` relative to the
// folder `folder` (AT_FDCWD for a whole path).
std::optional<TrashBin::Entry> entryFrom(const QString& trash, const QString& name,
                                         const QString& top, int folder,
                                         const QByteArray& recordPath) {
    const std::optional<Record> record = readRecord(folder, recordPath);
    if (!record) {
        return std::nullopt;
    }
    QString original = QFile::decodeName(QByteArray::fromPercentEncoding(record->path));
    if (!original.startsWith(u'/')) {
        if (top.isEmpty()) {
            return std::nullopt;
        }
        original = top + u'/' + original;
    }
    if (!FileTransfer::isPlainPath(original)) {
        return std::nullopt;
    }
    TrashBin::Entry entry;
    entry.pathInTrash = trash + QStringLiteral("/files/") + name;
    entry.originalPath = original;
    entry.deleted = secondsOf(record->date);
    return entry;
}

QByteArray recordNameOf(const QString& name) {
    return QFile::encodeName(name + QStringLiteral(".trashinfo"));
}

// The folders as prefixes a path inside them starts with ("/a/b/"; "/" for the root).
QStringList prefixesOf(const QStringList& folders) {
    QStringList prefixes;
    for (const QString& folder : folders) {
        const QString clean = QDir::cleanPath(folder);
        prefixes.append(clean == u"/" ? clean : clean + u'/');
    }
    return prefixes;
}

bool liesIn(const QString& path, const QStringList& prefixes) {
    return std::any_of(prefixes.cbegin(), prefixes.cend(),
                       [&](const QString& prefix) { return path.startsWith(prefix); });
}

// One trash folder opened for listing: its "files" and "info" folders.
struct OpenTrash {
    QString trash;
    QString top;
    int files = -1;
    int info = -1;
};

// The entry of one name in the trash's "files" folder, or none when it is not a regular file
// with a wanted extension and a record of a path inside the folders.
std::optional<TrashBin::Entry> listedEntry(const OpenTrash& open, const QByteArray& fileName,
                                           const QSet<QString>& extensions,
                                           const QStringList& prefixes) {
    const QString name = QFile::decodeName(fileName);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || !extensions.contains(name.mid(dot + 1).toLower())) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstatat(open.files, fileName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::optional<TrashBin::Entry> entry =
        entryFrom(open.trash, name, open.top, open.info, recordNameOf(name));
    if (!entry || !liesIn(entry->originalPath, prefixes)) {
        return std::nullopt;
    }
    entry->size = info.st_size;
    return entry;
}

// Items a reading thread takes at least: below that a thread costs more than it saves.
constexpr std::size_t kItemsPerThread = 500;
constexpr unsigned kMostThreads = 8;

// The entries of the names, in their order. A large trash is read by several threads, each
// taking a run of names: the time goes to opening and reading one small record per item.
std::vector<std::optional<TrashBin::Entry>> listedEntries(const OpenTrash& open,
                                                          const std::vector<QByteArray>& names,
                                                          const QSet<QString>& extensions,
                                                          const QStringList& prefixes) {
    std::vector<std::optional<TrashBin::Entry>> entries(names.size());
    const auto readRun = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            entries[i] = listedEntry(open, names[i], extensions, prefixes);
        }
    };
    const std::size_t threads = std::clamp<std::size_t>(
        names.size() / kItemsPerThread, 1,
        std::min(kMostThreads, std::max(1U, std::thread::hardware_concurrency())));
    const std::size_t run = (names.size() + threads - 1) / threads;
    std::vector<std::thread> readers;
    std::size_t from = run; // the first run is read here
    for (; from < names.size(); from += run) {
        try {
            readers.emplace_back(readRun, from, std::min(names.size(), from + run));
        } catch (const std::system_error&) {
            break; // no thread to be had: the rest is read here
        }
    }
    readRun(0, std::min(names.size(), run));
    if (from < names.size()) {
        readRun(from, names.size());
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    return entries;
}

bool removeRecord(const QString& pathInTrash) {
    const QString record = TrashInfoRecord::recordPathOf(pathInTrash);
    return QFile::remove(record) || !QFileInfo::exists(record);
}

} // namespace

QStringList TrashBin::trashFolders(const QStringList& folders) {
    QStringList trashes;
    const QString home = homeTrash();
    if (isDirectory(home)) {
        trashes.append(home);
    }
    const QString homeRoot = QStorageInfo(QFileInfo(home).path()).rootPath();
    const QString uid = QString::number(::getuid());
    for (const QString& folder : folders) {
        const QStorageInfo volume(folder);
        if (!volume.isValid() || volume.rootPath() == homeRoot) {
            continue;
        }
        const QString top = volume.rootPath() == u"/" ? QString() : volume.rootPath();
        // "<top>/.Trash" counts only as the administrator made it: a sticky folder, no link.
        QStringList candidates;
        if (isDirectory(top + QStringLiteral("/.Trash"), true)) {
            candidates.append(top + QStringLiteral("/.Trash/") + uid);
        }
        candidates.append(top + QStringLiteral("/.Trash-") + uid);
        for (const QString& trash : candidates) {
            if (isDirectory(trash) && !trashes.contains(trash)) {
                trashes.append(trash);
            }
        }
    }
    return trashes;
}

QList<TrashBin::Entry> TrashBin::list(const QStringList& folders, const QSet<QString>& extensions) {
    const QStringList prefixes = prefixesOf(folders);
    QList<Entry> entries;
    for (const QString& trash : trashFolders(folders)) {
        OpenTrash open{trash, topOf(trash)};
        DIR* listing = ::opendir(QFile::encodeName(trash + QStringLiteral("/files")).constData());
        if (listing == nullptr) {
            continue;
        }
        open.files = ::dirfd(listing);
        open.info = ::open(QFile::encodeName(trash + QStringLiteral("/info")).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::vector<QByteArray> names;
        while (const dirent* found = ::readdir(listing)) {
            if (std::strcmp(found->d_name, ".") != 0 && std::strcmp(found->d_name, "..") != 0) {
                names.emplace_back(found->d_name);
            }
        }
        if (open.info >= 0) {
            for (std::optional<Entry>& entry : listedEntries(open, names, extensions, prefixes)) {
                if (entry) {
                    entries.append(std::move(*entry));
                }
            }
            ::close(open.info);
        }
        ::closedir(listing);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.deleted.value_or(0) > b.deleted.value_or(0);
    });
    return entries;
}

std::optional<TrashBin::Entry> TrashBin::entryOf(const QString& pathInTrash) {
    const QString trash = trashOf(pathInTrash);
    if (trash.isEmpty()) {
        return std::nullopt;
    }
    const QString name = QFileInfo(pathInTrash).fileName();
    return entryFrom(trash, name, topOf(trash), AT_FDCWD,
                     QFile::encodeName(trash + QStringLiteral("/info/")) + recordNameOf(name));
}

QStringList TrashBin::restore(const QStringList& pathsInTrash) {
    QStringList restored;
    for (const QString& pathInTrash : pathsInTrash) {
        const std::optional<Entry> entry = entryOf(pathInTrash);
        if (!entry) {
            qCWarning(lcHost) << "not a trashed file with a record:" << pathInTrash;
            continue;
        }
        const QString folder = QFileInfo(entry->originalPath).path();
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
            qCWarning(lcHost) << "the original folder could not be made again:" << folder;
            continue;
        }
        const FileTransfer::Outcome moved =
            FileTransfer::moveFile(entry->pathInTrash, entry->originalPath, std::stop_token());
        if (moved == FileTransfer::Outcome::TargetExists) {
            qCInfo(lcHost) << "a file is already at the original path:" << entry->originalPath;
            continue;
        }
        if (moved != FileTransfer::Outcome::Done) {
            qCWarning(lcHost) << "a trashed file could not be restored:" << pathInTrash;
            continue;
        }
        if (!removeRecord(pathInTrash)) {
            qCWarning(lcHost) << "the record of a restored file stays:" << pathInTrash;
        }
        restored.append(pathInTrash);
    }
    return restored;
}

QStringList TrashBin::deleteForever(const QStringList& pathsInTrash) {
    QStringList deleted;
    for (const QString& pathInTrash : pathsInTrash) {
        if (!entryOf(pathInTrash)) {
            qCWarning(lcHost) << "not a trashed file with a record:" << pathInTrash;
            continue;
        }
        const QByteArray file = QFile::encodeName(pathInTrash);
        struct stat info {};
        const bool present = ::lstat(file.constData(), &info) == 0;
        if (present && S_ISDIR(info.st_mode)) {
            continue; // videos only; a trashed folder stays for the file manager
        }
        if (present && ::unlink(file.constData()) != 0) {
            continue;
        }
        removeRecord(pathInTrash);
        deleted.append(pathInTrash);
    }
    return deleted;
}
