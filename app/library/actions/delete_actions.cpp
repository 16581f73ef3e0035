/*
 * Runs the questions that come before a deletion and then the deletion itself, as coroutines that
 * wait for dialogs and for the phone. confirmAndDeleteVideos is the whole flow: it first lets
 * offerManageMedia stop it, then asks systemConfirmsDelete who does the asking, calls
 * confirmDelete if that is the app, and hands the ids to LibraryService. A screen can go away
 * during any wait, so the flows keep it in a QPointer and test it again before using it.
 */
#include "app/library/actions/delete_actions.h"

#include "app/account/settings_service.h"
#include "app/l10n/app_strings.h"
#include "app/library/actions/library_dialogs.h"
#include "app/library/library_service.h"
#include "app/library/scan/desktop_media.h"

#include <QPointer>

namespace {
// Android 11: the media store's trash, and the system's own delete confirmation.
constexpr int kTrashLevel = 30;
// Android 12: the media-management right.
constexpr int kManageMediaLevel = 31;
} // namespace

QCoro::Task<bool> offerManageMedia(QObject* context) {
    QPointer<QObject> screen(context);
    auto asking = LibraryService::androidSdkInt();
    if (co_await asking < kManageMediaLevel) {
        co_return true;
    }
    auto holding = LibraryService::canManageMedia();
    if (co_await holding) {
        co_return true;
    }
    // Asked only after the right proved missing, so a user who already holds it never uses up the
    // one offer.
    if (SettingsService::manageMediaOffered() || !screen) {
        co_return true;
    }
    // Marked before the dialog opens, so a dismissal, or the app ending while it is open, still
    // counts as the one offer.
    auto marking = SettingsService::setManageMediaOffered();
    co_await marking;
    if (!screen) {
        co_return true;
    }
    const AppStrings& texts = AppStrings::of(screen);
    QList<library_dialogs::Button> buttons{
        {texts.notNowAction(), false},
        {texts.openSettingsAction(), true, /*filled=*/true},
    };
    auto offering =
        library_dialogs::ask(texts.manageMediaTitle(), texts.manageMediaMessage(), buttons);
    const QVariant answer = co_await offering;
    // A dismissed dialog need not carry a bool. The type is tested first because toBool() also
    // converts other types, and a non-empty string could pass for a yes.
    if (answer.typeId() != QMetaType::Bool || !answer.toBool()) {
        co_return true;
    }
    // The page opened: the caller stops, and the user comes back after granting the right.
    auto requesting = LibraryService::requestManageMedia();
    // The result is turned round: an opened page gives false and ends the deletion, while a page
    // that failed to open gives true and lets it go on.
    co_return !(co_await requesting);
}

QCoro::Task<bool> systemConfirmsDelete() {
    auto asking = LibraryService::androidSdkInt();
    if (co_await asking < kTrashLevel) {
        co_return false;
    }
    auto holding = LibraryService::canManageMedia();
    // With the right held the system stays silent, so the app has to ask. At level 33 without the
    // right this is true, with it false.
    co_return !(co_await holding);
}

// The context is used only before the first co_await, so it needs no QPointer here; it must be
// alive at the call.
QCoro::Task<bool> confirmDelete(QObject* context, QString message) {
    const AppStrings& texts = AppStrings::of(context);
    QList<library_dialogs::Button> buttons{
        {texts.keepAction(), false},
        {texts.deleteAction(), true, /*filled=*/true, /*danger=*/true},
    };
    auto asking = library_dialogs::ask(texts.deleteTitle(), std::move(message), buttons);
    const QVariant answer = co_await asking;
    co_return answer.typeId() == QMetaType::Bool&& answer.toBool();
}

QCoro::Task<QStringList> confirmAndDeleteVideos(QObject* context, QStringList ids) {
    const int n = static_cast<int>(ids.size());
    if (n == 0) {
        co_return QStringList();
    }
    QPointer<QObject> screen(context);
    auto offering = offerManageMedia(context);
    if (!co_await offering) {
        co_return QStringList();
    }
    auto asking = LibraryService::androidSdkInt();
    const int level = co_await asking;
    auto checking = systemConfirmsDelete();
    const bool systemAsks = co_await checking;
    if (!systemAsks) {
        // With no screen left there is nobody to ask, and nothing is deleted without an answer.
        if (!screen) {
            co_return QStringList();
        }
        const AppStrings& texts = AppStrings::of(screen);
        // The desktop is tested first: its level reads 0, which would otherwise pick the phone's
        // deleteMessage. On the phone, level 29 gives deleteMessage and level 30 trashMessage.
        const QString message = DesktopMedia::active() ? texts.recycleMessage(n)
                                : level < kTrashLevel  ? texts.deleteMessage(n)
                                                       : texts.trashMessage(n);
        auto confirming = confirmDelete(screen, message);
        if (!co_await confirming) {
            co_return QStringList();
        }
    }
    auto deleting = LibraryService::deleteVideos(ids);
    const QStringList deleted = co_await deleting;
    // For 5 ids, 3 deleted shows the message, and so does 0 after the app's own question. Only 0
    // after the system's question stays quiet, since that is how a refusal there looks.
    if (deleted.size() < n && !(systemAsks && deleted.isEmpty()) && screen) {
        library_dialogs::showMessage(screen, AppStrings::of(screen).couldntDeleteAll());
    }
    co_return deleted;
}
