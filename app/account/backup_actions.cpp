/*
 * Moves the user's backup between the library, a local file and the signed-in account, and reports
 * each outcome in the message area. Export and upload both read the library with
 * libraryForBackup(), build the document with BackupService and then write or send it. Import and
 * account restore fetch the bytes first, then read the library and meet in restoreBackup(). A
 * library that cannot be read stops all four, because a backup is matched against its videos. File
 * reads and writes go to worker threads, while dialogs and messages stay with the calling
 * coroutine.
 */
#include "app/account/backup_actions.h"

#include "app/account/account_error.h"
#include "app/account/backup_service.h"
#include "app/account/cloud_backup_service.h"
#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/actions/file_ops_service.h"
#include "app/library/library_service.h"
#include "app/library/scan/desktop_media.h"
#include "app/look/glass_dialog.h"
#include "app/look/snackbars.h"
#include "app/platform/file_clipboard.h"

#include <qcoro/qcorofuture.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcBackup, "vexalune.backup")

namespace {

// Holds the replacement reads for the whole process; a member left empty means that the
// LibraryService call is used.
BackupActions::LibraryReads& reads() {
    static BackupActions::LibraryReads value;
    return value;
}

std::optional<QString>& folderOverride() {
    static std::optional<QString> value;
    return value;
}

// What a worker read of the picked file gives: its bytes, or none when it is too large or cannot
// be read.
std::optional<QByteArray> readPicked(const QString& path) {
    QFile file(path);
    const QFileInfo info(path);
    // The tests run left to right: a folder or missing path is refused first, then an oversized
    // file, so neither is ever opened.
    if (!info.isFile() || info.size() > BackupActions::kMaxFileBytes ||
        !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Read one byte past the limit, so a file that grew since the check is refused as well.
    QByteArray bytes = file.read(BackupActions::kMaxFileBytes + 1);
    // The limit is 64 * 1024 * 1024 = 67108864 bytes. A file of exactly that size passes; one that
    // has grown yields 67108865 bytes here and is refused rather than cut short.
    if (file.error() != QFileDevice::NoError || bytes.size() > BackupActions::kMaxFileBytes) {
        return std::nullopt;
    }
    return bytes;
}

// Writes the file whole or not at all; the error text otherwise.
std::optional<QString> writeBackup(const QString& folder, const QString& path,
                                   const QByteArray& document) {
    // mkpath() also succeeds when the folder already exists, so repeated exports pass.
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot create ") + folder;
    }
    // Only the user may list or read the folder, whatever the umask: the document names every
    // favourite's path and the stream addresses.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // QSaveFile writes to a temporary file and renames it over the target in commit(). Each return
    // before that discards the temporary file and leaves an earlier backup of the same name
    // intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    // Narrowed before the first byte is written, so the content never sits in a file with wider
    // permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // commit() is tried only after a complete write; a short write would otherwise replace a good
    // backup with a truncated one.
    if (file.write(document) != document.size() || !file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

} // namespace

void BackupActions::setLibraryReadsForTesting(LibraryReads value) {
    reads() = std::move(value);
}

void BackupActions::setBackupFolderForTesting(std::optional<QString> folder) {
    folderOverride() = std::move(folder);
}

QString BackupActions::backupFolder() {
    if (folderOverride()) {
        return *folderOverride();
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("backups"));
}

QString BackupActions::backupFileName(QDate date) {
    // 12 May 2026 gives "vexalune-backup-20260512.json". The name holds no time of day, so a
    // second export on the same day replaces the first.
    return QStringLiteral("vexalune-backup-") + date.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".json");
}

QCoro::Task<std::optional<QList<BackupVideo>>> BackupActions::libraryForBackup() {
    // A copy, so that filling the empty members below leaves the shared replacements as they were.
    // It also keeps the functions alive in this frame across the waits, even if the replacements
    // are changed meanwhile.
    LibraryReads custom = reads();
    if (!custom.requestPermission) {
        custom.requestPermission = [] { return LibraryService::requestPermission(); };
    }
    if (!custom.fetchAllVideos) {
        custom.fetchAllVideos = [] { return LibraryService::fetchAllVideos(); };
    }
    if (!custom.fetchVideoSizes) {
        custom.fetchVideoSizes = [] { return LibraryService::fetchVideoSizes(); };
    }
    try {
        auto asking = custom.requestPermission();
        if (!co_await asking) {
            // None, not an empty list: callers treat an empty library as valid but stop on none.
            co_return std::nullopt;
        }
        auto fetching = custom.fetchAllVideos();
        const QList<MediaAssetPtr> videos = co_await fetching;
        auto measuring = custom.fetchVideoSizes();
        const QHash<QString, qint64> sizes = co_await measuring;
        QList<BackupVideo> library;
        library.reserve(videos.size());
        for (const MediaAssetPtr& video : videos) {
            if (!video) {
                continue;
            }
            // Sizes come from a separate read and are joined by asset id. A video without an entry
            // is kept with no size, rather than with a 0 that would pass for a measured one.
            const auto size = sizes.constFind(video->id);
            library.append(
                {video->id, video->title.value_or(QString()),
                 size == sizes.constEnd() ? std::nullopt : std::optional<qint64>(*size)});
        }
        co_return library;
    } catch (const std::exception& error) {
        qCWarning(lcBackup) << "The library could not be read for the backup:" << error.what();
    }
    // Reached only after a failed read, which callers see in the same way as a refused permission.
    co_return std::nullopt;
}

QCoro::Task<void> BackupActions::exportBackup() {
    Snackbars& messages = Snackbars::instance();
    const std::optional<QList<BackupVideo>> library = co_await libraryForBackup();
    if (!library) {
        // A backup that names no video could never be matched again: refuse it.
        messages.show(AppStrings::current().libraryReadFailed());
        co_return;
    }
    const QByteArray document = co_await BackupService::exportDocument(*library);
    const QString folder = backupFolder();
    const QString path = QDir(folder).filePath(backupFileName(QDate::currentDate()));
    // QtConcurrent::run copies its arguments, so the worker shares no variables with this
    // coroutine while it is suspended.
    QFuture<std::optional<QString>> writing =
        QtConcurrent::run(writeBackup, folder, path, document);
    if (const std::optional<QString> error = co_await writing) {
        // The worker hands back its error as text, and it becomes an exception here. The success
        // message below is therefore never shown for a file that was not written.
        throw std::runtime_error("The backup file could not be written: " + error->toStdString());
    }
    const AppStrings& strings = AppStrings::current();
    // A failed copy does not fail the export; it only selects the message that does not mention
    // the clipboard.
    const bool copied = FileClipboard::copyFiles({path});
    // The action may be pressed long after this coroutine has ended, so the lambda holds its own
    // copy of the path.
    messages.showLasting(
        copied ? strings.backupSavedAndCopied(path) : strings.backupSaved(path),
        strings.showInFolderAction(),
        [path] { async::detach(showInFolder(path), QStringLiteral("backup show in folder")); });
}

QCoro::Task<void> BackupActions::showInFolder(QString path) {
    auto revealing = DesktopMedia::reveal(std::move(path));
    if (!co_await revealing) {
        Snackbars::instance().show(AppStrings::current().folderNotShown());
    }
}

QCoro::Task<QString> BackupActions::restoreBackup(QByteArray text, QList<BackupVideo> library) {
    const BackupResult result =
        co_await BackupService::restore(std::move(text), std::move(library));
    const AppStrings& strings = AppStrings::current();
    QString message = strings.backupRestored(result.favorites, result.playlists);
    // The addition appears only when something was not found: with missing at 3 the count follows
    // the dash, with 0 the message ends after the restored favourites and playlists.
    if (result.missing > 0) {
        message += QStringLiteral(" — ") + strings.backupMissing(result.missing);
    }
    co_return message;
}

QCoro::Task<void> BackupActions::importBackup(QObject* context) {
    Snackbars& messages = Snackbars::instance();
    const AppStrings& strings = AppStrings::of(context);
    // Backups are most often just downloaded; the JSON files are listed first, every file next.
    FilePickerOptions options;
    options.folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    options.nameFilters = {strings.backupFilesFilter(), strings.allFilesFilter()};
    const std::optional<QString> path = co_await FileOpsService::pickFile(std::move(options));
    // With no file picked there is nothing to report, so this ends without a message.
    if (!path) {
        co_return;
    }
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(readPicked, *path);
    const std::optional<QByteArray> text = co_await reading;
    if (!text) {
        // A file that is too large or unreadable gets the same message as one that is not a
        // backup, and the library is not read for it.
        messages.show(strings.backupNotValid());
        co_return;
    }
    const std::optional<QList<BackupVideo>> library = co_await libraryForBackup();
    if (!library) {
        // Matching against nothing would count every video as missing.
        messages.show(strings.libraryReadFailed());
        co_return;
    }
    try {
        messages.show(co_await restoreBackup(*text, *library));
    } catch (const std::exception& error) {
        // Not a backup, or the stores refused the writes: nothing of the file was applied.
        qCWarning(lcBackup) << "The backup was not restored:" << error.what();
        messages.show(strings.backupNotValid());
    }
}

QString BackupActions::formatBackupTime(const QDateTime& when) {
    // The time is shown as handed over: the cloud backup gives local time.
    const QLocale locale;
    // The patterns fix the order and the 24-hour clock; the default locale supplies the month
    // name. In English, five past nine on 3 January 2026 gives "3 Jan 2026 09:05".
    return locale.toString(when.date(), QStringLiteral("d MMM yyyy")) + u' ' +
           locale.toString(when.time(), QStringLiteral("HH:mm"));
}

QCoro::Task<bool> BackupActions::backUpToAccount(QObject* context,
                                                 std::optional<QDateTime> present) {
    Snackbars& messages = Snackbars::instance();
    const AppStrings& strings = AppStrings::of(context);
    // The question depends only on the time the caller passes; without one the upload goes ahead
    // unasked.
    if (present) {
        QVariant answer;
        try {
            auto asking = showGlassDialog(
                QUrl(QStringLiteral("qrc:/Vexalune/look/GlassDialogFrame.qml")),
                {{QStringLiteral("title"), strings.backUpToAccountAction()},
                 {QStringLiteral("message"),
                  strings.cloudBackupReplace(formatBackupTime(*present))},
                 {QStringLiteral("actions"),
                  QVariantList{QVariantMap{{QStringLiteral("label"), strings.cancelAction()},
                                           {QStringLiteral("value"), false}},
                               QVariantMap{{QStringLiteral("label"), strings.replaceAction()},
                                           {QStringLiteral("value"), true},
                                           {QStringLiteral("filled"), true}}}}});
            answer = co_await asking;
        } catch (const std::exception& error) {
            qCWarning(lcBackup) << "The replace question could not be shown:" << error.what();
            // Without an answer nothing may be overwritten, so a dialog that fails to show counts
            // as a refusal.
            co_return false;
        }
        // An invalid QVariant converts to false, so only an explicit true from the replace button
        // goes on.
        if (!answer.toBool()) {
            co_return false;
        }
    }
    // Only account failures become messages here; other exceptions, such as one from building the
    // document, pass to the caller.
    try {
        const std::optional<QList<BackupVideo>> library = co_await libraryForBackup();
        if (!library) {
            messages.show(strings.libraryReadFailed());
            co_return false;
        }
        const QByteArray document = co_await BackupService::exportDocument(*library);
        // The upload takes text, so the UTF-8 bytes are decoded here; restoreFromAccount() encodes
        // them again before restoring.
        co_await CloudBackupService::upload(QString::fromUtf8(document));
    } catch (const AccountException& error) {
        messages.show(accountErrorMessage(error.reason));
        co_return false;
    }
    messages.show(strings.backedUpToAccount());
    co_return true;
}

QCoro::Task<void> BackupActions::restoreFromAccount(QObject* context) {
    Snackbars& messages = Snackbars::instance();
    const AppStrings& strings = AppStrings::of(context);
    try {
        const std::optional<QString> text = co_await CloudBackupService::download();
        // None means that the account holds no backup, while a failed download throws. Asking
        // first avoids a library read when there is nothing to restore.
        if (!text) {
            messages.show(strings.accountHasNoBackup());
            co_return;
        }
        const std::optional<QList<BackupVideo>> library = co_await libraryForBackup();
        if (!library) {
            messages.show(strings.libraryReadFailed());
            co_return;
        }
        messages.show(co_await restoreBackup(text->toUtf8(), *library));
    } catch (const AccountException& error) {
        // This handler has to precede the one for std::exception, from which AccountException
        // derives; in the other order a network failure would be reported as an invalid backup.
        messages.show(accountErrorMessage(error.reason));
    } catch (const std::exception& error) {
        qCWarning(lcBackup) << "The account's backup was not restored:" << error.what();
        messages.show(strings.backupNotValid());
    }
}
