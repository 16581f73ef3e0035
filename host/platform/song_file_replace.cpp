/*
 * Rewrites a song's file by way of a temporary file and a rename, and decides beforehand whether a
 * song may be rewritten at all. The two halves are separate: replace checks the paths and file
 * types again but knows nothing of the allowed folders, so that rule holds only where permitted
 * was asked first. In replace, each step must succeed before the next runs, and the song's own
 * name is touched only by the final rename.
 */
#include "host/platform/song_file_replace.h"

#include "host/platform/file_transfer.h"
#include "host/platform/host_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor when it goes out of scope, unless released first.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // A copy would close the same descriptor number twice, the second time perhaps after it was
    // given to another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now, reporting whether the close succeeded (a delayed write error shows here).
    bool close() {
        // The member is cleared before the call, so the destructor does not close the number again
        // even when this close reports an error.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Copies from the current position of one descriptor to the other until read answers 0, the end of
// the file. An interrupted read or write is tried again; any other error ends the copy with false,
// leaving a partly filled output for the caller to remove.
bool copyAll(int from, int to) {
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        ssize_t written = 0;
        // One write may take fewer bytes than offered: of 65536 read, a write that takes 40000 is
        // followed by one for the remaining 25536 from offset 40000.
        while (written < got) {
            const ssize_t put = ::write(to, buffer.data() + written, std::size_t(got - written));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            // A write of nothing counts as a failure too, else the loop could spin without
            // progress.
            if (put <= 0) {
                return false;
            }
            written += put;
        }
    }
}

// The folder's canonical path with a trailing "/", or empty when it does not exist.
QString canonicalFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty()) {
        return {};
    }
    // The ending slash makes the prefix test in permitted compare whole folder names: "/music/" is
    // no prefix of "/music-old/". The root folder already ends in one and gets no second.
    return canonical.endsWith(u'/') ? canonical : canonical + u'/';
}

} // namespace

bool SongFileReplace::permitted(const QString& path, const QStringList& folders) {
    if (!FileTransfer::isPlainPath(path)) {
        return false;
    }
    // lstat looks at the path itself rather than through a link, so a link fails the regular file
    // test.
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(encoded.constData(), &status) != 0 || !S_ISREG(status.st_mode) ||
        ::access(encoded.constData(), W_OK) != 0) {
        return false;
    }
    // The folder needs write and search permission as well, because the save creates a file in it
    // and renames it there.
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        return false;
    }
    const QString where = canonicalFolder(folder);
    if (where.isEmpty()) {
        return false;
    }
    // Both sides are canonical here, so a link leading out of an allowed folder does not pass. A
    // root that does not exist is skipped, and an empty list permits nothing.
    for (const QString& root : folders) {
        const QString inside = canonicalFolder(root);
        if (!inside.isEmpty() && where.startsWith(inside)) {
            return true;
        }
    }
    return false;
}

QString SongFileReplace::temporaryPath(const QString& song) {
    const QFileInfo info(song);
    // Only the file name is hashed, since the folder already tells songs elsewhere apart. The
    // result has a fixed length, however long the song's name is.
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(info.fileName()), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QDir(info.absolutePath())
        .filePath(QStringLiteral(".vexalune-tags-%1.tmp").arg(QString::fromLatin1(hash)));
}

bool SongFileReplace::replace(const QString& song, const QString& source) {
    if (!FileTransfer::isPlainPath(song) || !FileTransfer::isPlainPath(source)) {
        return false;
    }
    const QByteArray target = QFile::encodeName(song);
    struct stat songStatus {};
    if (::lstat(target.constData(), &songStatus) != 0 || !S_ISREG(songStatus.st_mode)) {
        qCWarning(lcHost) << "not a song file to replace:" << song;
        return false;
    }
    Descriptor input(
        ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    // The type is read from the open descriptor, so the file checked is the very one copied.
    struct stat sourceStatus {};
    if (!input.valid() || ::fstat(input.get(), &sourceStatus) != 0 ||
        !S_ISREG(sourceStatus.st_mode)) {
        qCWarning(lcHost) << "the new bytes of a song cannot be read:" << source;
        return false;
    }
    const QByteArray temporary = QFile::encodeName(temporaryPath(song));
    // What a save cut short left behind; ours by its name.
    ::unlink(temporary.constData());
    Descriptor output(
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!output.valid()) {
        qCWarning(lcHost) << "no temporary file beside the song:" << song;
        return false;
    }
    // The order matters: data and mode are flushed and the close checked before the rename makes
    // them the song. The mask keeps the permission bits and drops the file type, so 0100644
    // becomes 0644. Both names lie in one folder, which lets the rename swap them in a single
    // step.
    const bool written = copyAll(input.get(), output.get()) &&
                         ::fchmod(output.get(), songStatus.st_mode & 07777) == 0 &&
                         ::fsync(output.get()) == 0 && output.close() &&
                         ::rename(temporary.constData(), target.constData()) == 0;
    if (!written) {
        qCWarning(lcHost) << "the song file was not replaced:" << song << ::strerror(errno);
        ::unlink(temporary.constData());
        return false;
    }
    // The rename itself lasts only once the folder is on the disk too.
    Descriptor folder(::open(QFile::encodeName(QFileInfo(song).absolutePath()).constData(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failed flush of the folder does not change the answer: the song is already replaced, and
    // false would promise that it was untouched.
    if (folder.valid()) {
        ::fsync(folder.get());
    }
    return true;
}
