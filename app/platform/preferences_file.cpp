/*
 * Handles the preferences database as plain files, without going through SQLite: it limits who may
 * read them, tells from the first bytes whether a file can be a database, and renames a damaged
 * one. The functions share only the constant suffix list, which setAside walks once per candidate
 * name and once more to move the files. The two permission functions return nothing, so a caller
 * learns of no failure from them.
 */
#include "app/platform/preferences_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace preferences_file {

using namespace Qt::StringLiterals;

void createPrivateFile(const QByteArray& path) {
    // O_EXCL makes this do nothing when the path already exists; the mode of an existing file is
    // removeForeignAccess's job.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

void removeForeignAccess(const QByteArray& path) {
    struct stat status {};
    if (::stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return;
    }
    // Masking with 07700 drops group and other bits only: 0644 becomes 0600, and 0444 becomes
    // 0400.
    if ((status.st_mode & 077) != 0) {
        ::chmod(path.constData(), status.st_mode & 07700);
    }
}

const QStringList& companionSuffixes() {
    static const QStringList suffixes{u"-wal"_s, u"-shm"_s, u"-journal"_s};
    return suffixes;
}

bool hasDatabaseHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return true; // unreadable: SQLite reports why
    }
    const QByteArray start = file.read(16);
    // The 16 bytes are 15 visible characters plus the literal's terminating NUL, so a shorter
    // non-empty file fails.
    return start.isEmpty() || start == QByteArrayView("SQLite format 3", 16);
}

bool pathExists(const QString& path) {
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

QString setAside(const QString& path) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    const QString stem = path + u".damaged-"_s + stamp;
    QString target = stem;
    const auto taken = [&companions = companionSuffixes()](const QString& candidate) {
        return pathExists(candidate) ||
               std::any_of(companions.begin(), companions.end(),
                           [&](const QString& suffix) { return pathExists(candidate + suffix); });
    };
    // A name counts as free only when its companion names are free too; the second try ends in
    // "-2".
    for (int n = 2; taken(target); ++n) {
        target = stem + u'-' + QString::number(n);
    }
    // Companions first: a database moved without its WAL would leave the WAL to the new file.
    for (const QString& suffix : companionSuffixes()) {
        if (pathExists(path + suffix) && !QFile::rename(path + suffix, target + suffix)) {
            return {};
        }
    }
    if (!QFile::rename(path, target)) {
        return {};
    }
    return target;
}

} // namespace preferences_file
