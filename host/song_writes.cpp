/*
 * Keeps the latest set of granted ids with the folders they were checked against, and lets a write
 * through only for an id in that set.
 */
#include "host/song_writes.h"

#include "host/platform/host_log.h"
#include "host/platform/song_file_replace.h"

QStringList SongWrites::grant(const QStringList& ids, const QStringList& folders) {
    QStringList allowed;
    for (const QString& id : ids) {
        if (SongFileReplace::permitted(id, folders)) {
            allowed.append(id);
        }
    }
    const std::lock_guard lock(m_mutex);
    m_granted = QSet<QString>(allowed.cbegin(), allowed.cend());
    m_folders = folders;
    return allowed;
}

bool SongWrites::write(const QString& id, const QString& source) {
    // Copied under the lock so the file work below runs without it; a grant arriving meanwhile
    // does not affect this write.
    QStringList folders;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_granted.contains(id)) {
            qCWarning(lcHost) << "a song write without a grant was refused:" << id;
            return false;
        }
        folders = m_folders;
    }
    return SongFileReplace::permitted(id, folders) && SongFileReplace::replace(id, source);
}
