#pragma once

// The user's backup actions, shared by the settings screen and the Me tab: export the backup
// document to a private file, hand it to the share stand-in (the clipboard) and say where it went,
// import a picked file, and back up to and restore from the signed-in account. Messages go to the
// window's one message area (Snackbars), which stays the same whatever page shows, so a message
// still shows after the user has left the screen. Static, no state of its own; UI thread. The file
// work and the decoding run on workers.

#include "app/account/backup_document.h"
#include "app/models/media_asset.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

class BackupActions {
public:
    // Files larger than this are refused without being read: a real backup is far smaller.
    static constexpr qint64 kMaxFileBytes = qint64(64) * 1024 * 1024;

    // The library as a backup sees it, or none when it could not be read (a refused access or a
    // failing read), which an empty library is not.
    static QCoro::Task<std::optional<QList<BackupVideo>>> libraryForBackup();

    // Writes "vexalune-backup-<yyyyMMdd>.json" into backupFolder() (replacing one of that name),
    // puts it on the clipboard and shows a lasting message naming the file, whose action "Show in
    // folder" runs showInFolder. Says so when the library could not be read, and writes nothing
    // then. Fails with std::runtime_error when the file cannot be written.
    static QCoro::Task<void> exportBackup();
    // Shows the file in the file manager, else opens its folder; says so when neither worked.
    static QCoro::Task<void> showInFolder(QString path);
    // Lets the user pick a file (the picker opens in the Downloads folder, backups listed first),
    // restores it and shows what was restored, or why nothing was.
    static QCoro::Task<void> importBackup(QObject* context);
    // Restores the document onto the library and gives the message that reports it; lets
    // BackupFormatException and the stores' failures pass.
    static QCoro::Task<QString> restoreBackup(QByteArray text, QList<BackupVideo> library);

    // Asks before replacing the account's present backup (written at `present`, when it has
    // one), then uploads the backup document and says so. True when it was written; an account
    // failure shows its message and gives false.
    static QCoro::Task<bool> backUpToAccount(QObject* context, std::optional<QDateTime> present);
    // Downloads the account's backup and restores it, with the message that reports it.
    static QCoro::Task<void> restoreFromAccount(QObject* context);
    // The date in the medium form and the time of day in 24-hour form ("12 May 2026 14:05").
    static QString formatBackupTime(const QDateTime& when);

    // The user's own folder of exported backups, mode 0700, under the per-user cache folder.
    static QString backupFolder();
    static QString backupFileName(QDate date);

    // ---- test seams ----
    // Replaces the library reads of libraryForBackup; empty members restore LibraryService's.
    struct LibraryReads {
        std::function<QCoro::Task<bool>()> requestPermission;
        std::function<QCoro::Task<QList<MediaAssetPtr>>()> fetchAllVideos;
        std::function<QCoro::Task<QHash<QString, qint64>>()> fetchVideoSizes;
    };
    static void setLibraryReadsForTesting(LibraryReads reads);
    // Replaces the folder that backupFolder() gives; none restores the cache folder's.
    static void setBackupFolderForTesting(std::optional<QString> folder);
};
