#include "host/platform/file_transfer.h"

#include "host/platform/host_log.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Bytes per copy_file_range call: large enough for disk speed, small enough that a cancel or a
// stop is seen within a moment.
constexpr std::size_t kChunk = 4 * 1024 * 1024;
// Bytes per read where the kernel cannot copy by itself, as cp reads: the buffer stays in the
// CPU's cache.
constexpr std::size_t kBuffer = 128 * 1024;

// Closes the descriptor at the end of its scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now; false when close reported an error (a late write error of some filesystems).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

// The bytes of `in` into `out` until the end; Failed on an error, Cancelled on a stop.
FileTransfer::Outcome copyBytes(int in, int out, std::stop_token stop,
                                const FileTransfer::Progress& progress) {
    // copy_file_range first (reflinks and in-kernel copies); plain reads where the kernel
    // refuses it for this pair of files.
    bool kernelCopy = true;
    std::vector<char> buffer;
    for (;;) {
        if (stop.stop_requested()) {
            return FileTransfer::Outcome::Cancelled;
        }
        ssize_t copied = 0;
        if (kernelCopy) {
            copied = ::copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
            if (copied < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                kernelCopy = false;
                continue;
            }
        } else {
            if (buffer.empty()) {
                buffer.resize(kBuffer);
            }
            copied = ::read(in, buffer.data(), buffer.size());
            if (copied > 0 && !writeAll(out, buffer.data(), std::size_t(copied))) {
                return FileTransfer::Outcome::Failed;
            }
        }
        if (copied < 0) {
            if (errno == EINTR) {
                continue;
            }
            return FileTransfer::Outcome::Failed;
        }
        if (copied == 0) {
            return FileTransfer::Outcome::Done;
        }
        if (progress) {
            progress(copied);
        }
    }
}

// The hidden temporary a copy is written to, beside the target (the scan skips dot names).
QByteArray temporaryBeside(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    return target.left(slash + 1) + ".vexalune-copy-" + QByteArray::number(::getpid()) + '-' +
           target.mid(slash + 1).right(64) + ".part";
}

void syncFolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? path.left(slash) : QByteArray("/");
    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        ::fsync(dir.get());
    }
}

bool exists(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

FileTransfer::Outcome copyEncoded(const QByteArray& source, const QByteArray& target,
                                  bool keepTimes, std::stop_token stop,
                                  const FileTransfer::Progress& progress) {
    using Outcome = FileTransfer::Outcome;
    if (exists(target)) {
        return Outcome::TargetExists;
    }
    Fd in(::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat before {};
    if (in.get() < 0 || ::fstat(in.get(), &before) != 0 || !S_ISREG(before.st_mode)) {
        return Outcome::Failed;
    }
    ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    const QByteArray temporary = temporaryBeside(target);
    ::unlink(temporary.constData()); // a leftover of a killed run of ours
    Fd out(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  before.st_mode & 0777));
    if (out.get() < 0) {
        return Outcome::Failed;
    }
    Outcome outcome = copyBytes(in.get(), out.get(), stop, progress);
    struct stat after {};
    struct stat written {};
    if (outcome == Outcome::Done) {
        // Complete means every byte the source holds now, and the source did not change size
        // while it was read.
        const bool complete = ::fstat(in.get(), &after) == 0 && ::fstat(out.get(), &written) == 0 &&
                              after.st_size == before.st_size && written.st_size == before.st_size;
        if (!complete) {
            outcome = Outcome::Failed;
        }
    }
    if (outcome == Outcome::Done && keepTimes) {
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ::futimens(out.get(), times);
    }
    if (outcome == Outcome::Done && (::fsync(out.get()) != 0 || !out.close())) {
        outcome = Outcome::Failed;
    }
    if (outcome == Outcome::Done && !FileTransfer::renameNoReplace(temporary, target)) {
        outcome = errno == EEXIST ? Outcome::TargetExists : Outcome::Failed;
    }
    if (outcome != Outcome::Done) {
        ::unlink(temporary.constData());
        return outcome;
    }
    syncFolderOf(target);
    return outcome;
}

} // namespace

bool FileTransfer::isPlainName(const QString& name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

bool FileTransfer::isPlainPath(const QString& path) {
    if (!path.startsWith(u'/') || path.contains(QChar(0))) {
        return false;
    }
    QString trimmed = path;
    if (trimmed.size() > 1 && trimmed.endsWith(u'/')) {
        trimmed.chop(1);
    }
    if (trimmed == u"/") {
        return true;
    }
    const QStringList segments = trimmed.mid(1).split(u'/');
    for (const QString& segment : segments) {
        if (!isPlainName(segment)) {
            return false;
        }
    }
    return true;
}

bool FileTransfer::renameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL) {
        return false;
    }
    // A filesystem without the flag: a hard link fails on an existing target just the same.
    if (::link(from.constData(), to.constData()) != 0) {
        if (errno == EEXIST || exists(to)) {
            errno = EEXIST;
            return false;
        }
        // Nor links (FAT): look first, then rename; only a racing writer could be replaced.
        return ::rename(from.constData(), to.constData()) == 0;
    }
    ::unlink(from.constData());
    return true;
}

FileTransfer::Outcome FileTransfer::copyFile(const QString& source, const QString& target,
                                             std::stop_token stop, const Progress& progress) {
    if (!isPlainPath(source) || !isPlainPath(target)) {
        return Outcome::Refused;
    }
    return copyEncoded(QFile::encodeName(source), QFile::encodeName(target), false, std::move(stop),
                       progress);
}

FileTransfer::Outcome FileTransfer::moveFile(const QString& source, const QString& target,
                                             std::stop_token stop, const Progress& progress) {
    if (!isPlainPath(source) || !isPlainPath(target)) {
        return Outcome::Refused;
    }
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    struct stat info {};
    if (::lstat(from.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return Outcome::Failed;
    }
    if (renameNoReplace(from, to)) {
        return Outcome::Done;
    }
    if (errno == EEXIST) {
        return Outcome::TargetExists;
    }
    if (errno != EXDEV) {
        return Outcome::Failed;
    }
    const Outcome copied = copyEncoded(from, to, true, std::move(stop), progress);
    if (copied != Outcome::Done) {
        return copied;
    }
    if (::unlink(from.constData()) != 0) {
        // Both are there now, which loses nothing; the move counts as failed.
        qCWarning(lcHost) << "a moved file's source could not be removed:" << source;
        return Outcome::Failed;
    }
    syncFolderOf(from);
    return Outcome::Done;
}

FileTransfer::Outcome FileTransfer::rename(const QString& path, const QString& newName) {
    if (!isPlainPath(path) || !isPlainName(newName)) {
        return Outcome::Refused;
    }
    const QString target = QFileInfo(path).path() + u'/' + newName;
    if (renameNoReplace(QFile::encodeName(path), QFile::encodeName(target))) {
        return Outcome::Done;
    }
    return errno == EEXIST ? Outcome::TargetExists : Outcome::Failed;
}

FileTransfer::Outcome FileTransfer::makeFolder(const QString& path) {
    if (!isPlainPath(path)) {
        return Outcome::Refused;
    }
    const QByteArray folder = QFile::encodeName(path);
    if (::mkdir(folder.constData(), 0777) == 0) {
        return Outcome::Done;
    }
    struct stat info {};
    if (errno == EEXIST && ::stat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return Outcome::Done;
    }
    return Outcome::Failed;
}
