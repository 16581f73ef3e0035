/*
 * Walks the chosen folders depth first and collects regular files by extension. Each run builds a
 * Walker, which carries the results, the paths already seen and the file limit from one root to
 * the next. Roots are checked and opened by path, everything below them relative to the open
 * parent directory. A directory is listed completely before its entries are examined, so entries
 * may have changed by then and are checked again when opened or measured.
 */
#include "app/library/scan/folder_walk.h"

#include "app/library/scan/media_logging.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const noexcept { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

struct WalkEntry {
    QByteArray name;
    unsigned char type;
};

// For example, half a millisecond before 1970 is tv_sec -1 and tv_nsec 999500000, giving -1000 +
// 999 = -1.
qint64 _modifiedMs(const struct stat& status) {
    // tv_nsec is never negative, so this rounds toward minus infinity also before 1970.
    return qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
}

// A name that does not survive decoding and encoding again names no file once it is a QString.
bool _roundTrips(const QByteArray& name, const QString& decoded) {
    // Plain ASCII names skip the cost of encoding again.
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return QFile::encodeName(decoded) == name;
        }
    }
    return true;
}

// Keeps a reference to the options, which must outlive it.
class Walker {
public:
    explicit Walker(const FolderWalk::Options& options) : options_(options) {}

    bool full() const { return found_.size() >= options_.maxFiles; }

    void walkRoot(const QString& root) {
        const QByteArray encoded = QFile::encodeName(root);
        // The chosen folder itself may be a link to a folder: the user picked it.
        const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            qCWarning(lcMedia) << "Cannot list the folder" << root << std::strerror(errno);
            return;
        }
        walk(fd, root, 0);
    }

    // Moves the list out, so call it last: full() counts the same list.
    QList<FoundFile> take() { return std::move(found_); }

private:
    // Takes ownership of fd.
    void walk(int fd, const QString& directory, int depth) {
        // On success the DIR owns fd and closedir closes it; on failure fd is still ours to close.
        DirHandle dir(fdopendir(fd));
        if (!dir) {
            ::close(fd);
            return;
        }
        if (full() || depth > options_.maxDepth) {
            return;
        }
        std::vector<WalkEntry> entries;
        errno = 0;
        while (const dirent* entry = readdir(dir.get())) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
                continue;
            }
            // The name is copied because the next readdir may overwrite the entry.
            entries.push_back({QByteArray(name), entry->d_type});
        }
        if (options_.afterListing) {
            options_.afterListing(directory);
        }
        // Borrowed from dir, so it must not be closed here.
        const int dirFd = dirfd(dir.get());
        // The root "/" already ends in a slash; adding another would give "//name" and defeat the
        // exact path comparison.
        const QString prefix = directory.endsWith(u'/') ? directory : directory + u'/';
        for (const WalkEntry& entry : entries) {
            const QString name = QFile::decodeName(entry.name);
            if (!_roundTrips(entry.name, name)) {
                continue;
            }
            unsigned char type = entry.type;
            struct stat status {};
            bool haveStatus = false;
            // Some file systems report no type, so the status decides; whatever is neither folder
            // nor regular file becomes DT_LNK and is dropped below.
            if (type == DT_UNKNOWN) {
                if (fstatat(dirFd, entry.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                    continue;
                }
                haveStatus = true;
                type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_LNK;
            }
            if (type == DT_DIR) {
                // With maxDepth 12, a folder at depth 11 still opens its children, but those at
                // depth 12 give only their files.
                if (depth < options_.maxDepth && !FolderWalk::skipFolder(name)) {
                    // O_NOFOLLOW makes the open fail if the folder was replaced by a link since
                    // the listing.
                    const int child = openat(dirFd, entry.name.constData(),
                                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (child >= 0) {
                        walk(child, prefix + name, depth + 1);
                    }
                    // Without this stop, the next match here would be appended beyond the limit
                    // the child just reached.
                    if (full()) {
                        return;
                    }
                }
                continue;
            }
            if (type != DT_REG) {
                continue;
            }
            const qsizetype dot = name.lastIndexOf(u'.');
            // "Song.MP3" is looked up as "mp3". Testing the name first spares other files the
            // status call.
            if (dot < 0 || !options_.extensions.contains(name.mid(dot + 1).toLower())) {
                continue;
            }
            QString path = prefix + name;
            // Overlapping roots meet here: with /m and /m/a chosen, /m/a/x.mp3 is reached twice
            // and kept once.
            if (seen_.contains(path)) {
                continue;
            }
            seen_.insert(path);
            if (!haveStatus &&
                fstatat(dirFd, entry.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            // The listed type may be outdated; a link or folder now under this name is dropped.
            if (!S_ISREG(status.st_mode)) {
                continue;
            }
            found_.append({std::move(path), qint64(status.st_size), _modifiedMs(status)});
            if (full()) {
                return;
            }
        }
    }

    const FolderWalk::Options& options_;
    QList<FoundFile> found_;
    QSet<QString> seen_;
};

} // namespace

// Applied to subfolders only, so a chosen root with such a name is still walked.
bool FolderWalk::skipFolder(const QString& name) {
    if (name.startsWith(u'.') || name.startsWith(u'$')) {
        return true;
    }
    const QString lower = name.toLower();
    return lower == u"node_modules" || lower == u"appdata" || lower == u"system volume information";
}

QList<FoundFile> FolderWalk::run(const Options& options) {
    Walker walker(options);
    for (const QString& given : options.roots) {
        if (walker.full()) {
            break;
        }
        if (given.isEmpty()) {
            continue;
        }
        const QString root = QDir::cleanPath(given);
        struct stat status {};
        // stat follows links, so a root that links to a folder passes the folder test below.
        if (::stat(QFile::encodeName(root).constData(), &status) != 0) {
            // A missing folder is an ordinary case; anything else (a dead mount, no right to
            // look) is logged, and the other folders are still scanned.
            if (errno != ENOENT && errno != ENOTDIR) {
                qCWarning(lcMedia) << "Cannot test the folder" << root << std::strerror(errno);
            }
            continue;
        }
        if (!S_ISDIR(status.st_mode)) {
            continue;
        }
        walker.walkRoot(root);
    }
    return walker.take();
}
