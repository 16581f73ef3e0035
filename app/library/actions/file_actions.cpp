/*
 * Leads the user through moving, copying and renaming videos and making folders, and leaves the
 * work itself to FileOpsService. Each public flow but pickDestination first passes
 * fileOpsAvailable, and moving and renaming then pass offerManageMedia, which may send the user to
 * the settings and end the flow. moveOrCopyVideos gets its target from pickDestination, which can
 * in turn call promptNewFolder. After each wait the screen is tested before it is used again,
 * because it may have been closed meanwhile.
 */
#include "app/library/actions/file_actions.h"

#include "app/l10n/app_strings.h"
#include "app/library/actions/delete_actions.h"
#include "app/library/actions/file_ops_service.h"
#include "app/library/actions/library_dialogs.h"
#include "app/library/actions/text_prompt.h"
#include "app/library/library_service.h"
#include "app/library/stores/recent_store.h"

#include <QPointer>

namespace {

// Android 10: the file operations of the media store.
constexpr int kFileOpsLevel = 29;

// False after saying "This needs Android 10 or newer" below platform level 29.
QCoro::Task<bool> fileOpsAvailable(QPointer<QObject> screen) {
    // On failure the message needs a living screen, but the answer is false with or without one.
    auto asking = LibraryService::androidSdkInt();
    if (co_await asking >= kFileOpsLevel) {
        co_return true;
    }
    if (screen) {
        library_dialogs::showMessage(screen, AppStrings::of(screen).needsAndroid10());
    }
    co_return false;
}

} // namespace

QCoro::Task<bool> moveOrCopyVideos(QObject* context, QStringList ids, bool move) {
    const int n = static_cast<int>(ids.size());
    if (n == 0) {
        co_return false;
    }
    QPointer<QObject> screen(context);
    auto checking = fileOpsAvailable(screen);
    if (!co_await checking || !screen) {
        co_return false;
    }
    // Only moving makes the offer: copying leaves the originals untouched and so needs no right
    // over them.
    if (move) {
        auto offering = offerManageMedia(screen);
        if (!co_await offering) {
            co_return false;
        }
    }
    if (!screen) {
        co_return false;
    }
    const AppStrings& texts = AppStrings::of(screen);
    auto picking =
        pickDestination(screen, move ? texts.moveToWhichFolder() : texts.copyToWhichFolder());
    const std::optional<FolderDestination> destination = co_await picking;
    if (!destination || !screen) {
        co_return false;
    }
    // Made only once the destination is known, so the note does not cover the sheet or the folder
    // prompt.
    library_dialogs::Progress progress(move ? texts.movingProgress() : texts.copyingProgress());
    int count = 0;
    if (move) {
        auto moving = FileOpsService::moveVideos(ids, destination->relativePath);
        // Moving answers the ids that arrived and copying a bare number; both come down to a count
        // for the message below.
        count = static_cast<int>((co_await moving).size());
    } else {
        auto copying = FileOpsService::copyVideos(ids, destination->relativePath);
        count = co_await copying;
    }
    // The videos have been handled by now, so the result is still reported to the caller although
    // no message can be shown.
    if (!screen) {
        co_return count > 0;
    }
    // Closed before the result is shown, so the note and the message do not stand together.
    progress.close();
    const AppStrings& after = AppStrings::of(screen);
    // For n = 5, a count of 0 says it could not be done, 3 gives the partial text with (5, 3,
    // name), and 5 the full one.
    const QString message = count == 0  ? (move ? after.couldntMove() : after.couldntCopy())
                            : count < n ? (move ? after.movedPartial(n, count, destination->name)
                                                : after.copiedPartial(n, count, destination->name))
                                        : (move ? after.moved(count, destination->name)
                                                : after.copied(count, destination->name));
    library_dialogs::showMessage(screen, message);
    co_return count > 0;
}

// No value stands for every way of not choosing: a dismissed sheet, a cancelled folder prompt or a
// screen that went away.
QCoro::Task<std::optional<FolderDestination>> pickDestination(QObject* context, QString title) {
    QPointer<QObject> screen(context);
    auto listing = FileOpsService::destinations();
    const QList<FolderDestination> destinations = co_await listing;
    if (!screen) {
        co_return std::nullopt;
    }
    QList<library_dialogs::Entry> entries;
    // Entries are added in the order of `destinations`, because the index chosen below is used
    // directly in that list. Sorting or filtering one without the other would pick the wrong
    // folder.
    for (const FolderDestination& destination : destinations) {
        entries.append({QStringLiteral("folder"), destination.name, destination.relativePath});
    }
    library_dialogs::Entry newFolder{QStringLiteral("create_new_folder"),
                                     AppStrings::of(screen).newFolderEntry(), QString()};
    auto choosing = library_dialogs::choose(std::move(title), newFolder, entries);
    const std::optional<int> chosen = co_await choosing;
    if (!chosen) {
        co_return std::nullopt;
    }
    // Zero or more is an index into the destinations; a negative number stands for the new-folder
    // entry, which has no place in the list.
    if (*chosen >= 0) {
        co_return destinations.at(*chosen);
    }
    if (!screen) {
        co_return std::nullopt;
    }
    auto prompting = promptNewFolder(screen);
    const std::optional<QString> path = co_await prompting;
    if (!path) {
        co_return std::nullopt;
    }
    // The prompt gives only a path, so the name comes from its last segment: "Movies/Trips/"
    // becomes "Trips".
    co_return FolderDestination{FileOpsService::nameOf(*path), *path};
}

// `video` must not be null. False covers a cancelled prompt and an unchanged name as well as a
// failure; only the failure shows a message.
QCoro::Task<bool> renameVideo(QObject* context, MediaAssetPtr video) {
    QPointer<QObject> screen(context);
    auto checking = fileOpsAvailable(screen);
    if (!co_await checking || !screen) {
        co_return false;
    }
    auto offering = offerManageMedia(screen);
    if (!co_await offering || !screen) {
        co_return false;
    }
    const QString name = video->title.value_or(QString());
    // Splits at the last dot, so "Trip.2021.mp4" gives the base "Trip.2021" and the extension
    // ".mp4". Without a dot lastIndexOf is -1, and the whole name is the base.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot >= 0 ? name.mid(dot) : QString();
    const QString base = dot >= 0 ? name.left(dot) : name;
    const AppStrings& texts = AppStrings::of(screen);
    // The validator runs while the prompt is open, so it captures a pointer to the long-lived
    // catalogue instead of a reference to a local.
    const AppStrings* catalogue = &texts;
    PromptOptions options;
    options.maxLength = FileOpsService::kMaxFileNameLength;
    auto prompting = promptText(
        screen, texts.saveAction(), base, texts.renameTitle(),
        [catalogue](const QString& text) {
            return FileOpsService::validateFileName(text, *catalogue);
        },
        options);
    const std::optional<QString> result = co_await prompting;
    // An unchanged name ends here without a call to the phone.
    if (!result || *result == base) {
        co_return false;
    }
    const QString newName = *result + extension;
    auto renaming = FileOpsService::renameVideo(video->id, newName);
    if (co_await renaming) {
        // Done only after the phone has renamed the file, so the recent list does not take on a
        // name the file never got.
        auto recording = RecentStore::rename(video->id, newName);
        co_await recording;
        co_return true;
    }
    if (screen) {
        library_dialogs::showMessage(screen, AppStrings::of(screen).couldntRename());
    }
    co_return false;
}

// Checks the platform level itself, since it can be called on its own as well as from
// pickDestination.
QCoro::Task<std::optional<QString>> promptNewFolder(QObject* context) {
    QPointer<QObject> screen(context);
    auto checking = fileOpsAvailable(screen);
    if (!co_await checking || !screen) {
        co_return std::nullopt;
    }
    const AppStrings& texts = AppStrings::of(screen);
    const AppStrings* catalogue = &texts;
    PromptOptions options;
    options.hint = texts.folderNameHint();
    options.note = texts.createdUnderMovies();
    options.maxLength = FileOpsService::kMaxFolderNameLength;
    auto prompting = promptText(
        screen, texts.createAction(), QString(), texts.newFolderTitle(),
        [catalogue](const QString& text) {
            return FileOpsService::validateFolderName(text, *catalogue);
        },
        options);
    const std::optional<QString> name = co_await prompting;
    if (!name) {
        co_return std::nullopt;
    }
    // createFolder always answers a path, so from here on the result holds a value.
    auto creating = FileOpsService::createFolder(*name);
    co_return co_await creating;
}
