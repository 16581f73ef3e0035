#pragma once

// The backup of the library state: exportDocument reads the settings, favourites, video
// playlists and bookmarks into the backup document; restore applies such a document onto the
// present library. A restore checks the whole document first (on a worker) and then writes
// everything in one transaction of the preferences store, so a refused write or a document that
// is not a backup changes nothing at all. Static, no state of its own; UI thread.

#include "app/account/backup_document.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>

class BackupService {
public:
    // The document's JSON text (UTF-8) for this library list.
    static QCoro::Task<QByteArray> exportDocument(QList<BackupVideo> library);
    // Applies the document onto this library list. Throws BackupFormatException when the text is
    // not a backup document and PreferenceWriteError when the preferences store refuses the
    // writes; nothing is changed in either case. Then reloads the language, theme and player
    // settings.
    static QCoro::Task<BackupResult> restore(QByteArray text, QList<BackupVideo> library);

    // What exportDocument reads from the stores (the benchmark and tests look at it).
    static BackupContents readContents();
};
