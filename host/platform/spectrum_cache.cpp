/*
 * Keeps computed spectra as files whose names are derived from the song's present state, so no
 * index is needed and an outdated entry is simply no longer found. Lookup and storing build the
 * name the same way, through entryFor. The entries' modification times serve as the record of use:
 * a hit renews the time, and the pruning after each store goes by it.
 */
#include "host/platform/spectrum_cache.h"

#include "app/media/audio_spectrum.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

#include <sys/stat.h>

namespace {

const QString kSuffix = QStringLiteral(".spectrum");

} // namespace

// At least one entry is kept, so a store does not at once prune everything.
SpectrumCache::SpectrumCache(QString folder, int maxEntries)
    : folder_(std::move(folder)), maxEntries_(std::max(maxEntries, 1)) {}

std::optional<QString> SpectrumCache::entryFor(const QString& path) const {
    const QByteArray local = QFile::encodeName(path);
    struct stat info {};
    if (local.isEmpty() || ::stat(local.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(local);
    // A path cannot contain a zero byte, so this keeps its end apart from the digits that follow:
    // "song1" with size 23 and "song" with size 123 hash differently.
    hash.addData(QByteArray(1, '\0'));
    hash.addData(QByteArray::number(qint64(info.st_size)) + ' ' +
                 QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' +
                 QByteArray::number(qint64(info.st_mtim.tv_nsec)));
    return folder_ + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex()) + kSuffix;
}

std::optional<QByteArray> SpectrumCache::find(const QString& path) const {
    const std::optional<QString> entry = entryFor(path);
    if (!entry) {
        return std::nullopt;
    }
    QFile file(*entry);
    // The size is checked before reading, which bounds the memory an oversized entry could take.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxEntryBytes) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (!AudioSpectrum::parse(bytes)) {
        return std::nullopt;
    }
    // The outcome is not checked: a failure affects only the order of pruning, and the bytes are
    // still good.
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return bytes;
}

bool SpectrumCache::store(const QString& path, const QByteArray& bytes) const {
    const std::optional<QString> entry = entryFor(path);
    if (!entry || bytes.size() > kMaxEntryBytes || !QDir().mkpath(folder_)) {
        return false;
    }
    QFile::setPermissions(folder_,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(*entry);
    // The entry takes its final name only at commit; an earlier return leaves any previous entry
    // as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return false;
    }
    prune();
    return true;
}

void SpectrumCache::prune() const {
    // Sorting by time puts the newest first, so everything from index maxEntries_ on is the least
    // recently used. The name filter spares other files in the folder.
    const QFileInfoList entries = QDir(folder_).entryInfoList(
        {QLatin1Char('*') + kSuffix}, QDir::Files | QDir::NoSymLinks, QDir::Time);
    for (qsizetype i = maxEntries_; i < entries.size(); ++i) {
        QFile::remove(entries[i].filePath());
    }
}
