#pragma once

// The files channel's song writes on the desktop: "requestSongWrite" grants the ids whose files
// may be rewritten (SongFileReplace::permitted) and remembers them until the next request;
// "writeSong" replaces only a granted song's file, checked again at the write. Shared by the
// host and the jobs it posts to the recycle worker; the lock keeps the grants whole whichever
// thread asks.

#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>

class SongWrites {
public:
    // The ids allowed, in the order asked; they replace every earlier grant.
    QStringList grant(const QStringList& ids, const QStringList& folders);
    // True when the song was granted and its file now holds the source's bytes.
    bool write(const QString& id, const QString& source);

private:
    std::mutex m_mutex;
    QSet<QString> m_granted;
    QStringList m_folders;
};
