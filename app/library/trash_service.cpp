/*
 * Sends trash requests over the files channel and turns the replies into plain lists; only
 * served() on the phone asks for the platform level instead. A missing or unsuitable reply becomes
 * false or an empty list, so callers cannot tell a failure from nothing to report. After a change,
 * the ids in the reply, not the ids asked for, decide what follows: the desktop's scans are
 * dropped, or the stores forget the videos.
 */
#include "app/library/trash_service.h"

#include "app/library/library_logging.h"
#include "app/library/library_service.h"
#include "app/library/phone_channel.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/stores/library_stores.h"
#include "app/platform/phone_channel_names.h"

#include <exception>

namespace {

// The ids a changing call reports back. No reply and a reply that is not a list of texts both give
// an empty list, which the callers take as nothing changed.
QCoro::Task<QStringList> idsAnswer(QString method, engine::EncodableMap arguments) {
    const auto answer =
        co_await PhoneChannel::call(phone_channels::files, std::move(method), std::move(arguments));
    if (!answer) {
        co_return QStringList();
    }
    co_return PhoneChannel::texts(*answer).value_or(QStringList());
}

} // namespace

QCoro::Task<bool> TrashService::served() {
    if (DesktopMedia::active()) {
        // The desktop's host answers the trash together with the file operations.
        auto asking =
            PhoneChannel::call(phone_channels::files, phone_channels::fileOperationsMethod);
        const auto answer = co_await asking;
        // Only a true boolean counts; no reply or another kind of value means not served.
        co_return answer && answer->asBool() == std::optional<bool>(true);
    }
    // Android 11: the media store's trash.
    auto asking = LibraryService::androidSdkInt();
    co_return co_await asking >= 30;
}

QCoro::Task<QList<TrashedVideo>> TrashService::trashed() {
    // Stays without folders or extensions on the phone.
    engine::EncodableValue arguments;
    if (DesktopMedia::active()) {
        auto reading = DesktopMedia::folders(false);
        const QStringList folders = co_await reading;
        QStringList extensions = DesktopMedia::videoExtensions().values();
        // Gives the host the extensions in one order, whatever order values() yields.
        extensions.sort();
        arguments = engine::EncodableMap{
            {phone_channels::foldersKey, PhoneChannel::textList(folders)},
            {phone_channels::extensionsKey, PhoneChannel::textList(extensions)}};
    }
    auto asking = PhoneChannel::call(phone_channels::files, phone_channels::trashedVideosMethod,
                                     std::move(arguments));
    const auto answer = co_await asking;
    QList<TrashedVideo> videos;
    const engine::EncodableList* list = answer ? answer->asList() : nullptr;
    if (list == nullptr) {
        co_return videos;
    }
    for (const engine::EncodableValue& element : *list) {
        const engine::EncodableMap* map = element.asMap();
        std::optional<TrashedVideo> video =
            map != nullptr ? TrashedVideo::fromMap(*map) : std::nullopt;
        // One bad entry gives up the whole list: with three entries and a bad third, the two
        // already converted are dropped too.
        if (!video) {
            qCDebug(lcLibrary) << "a trashed video does not convert; the list reads as empty";
            co_return QList<TrashedVideo>();
        }
        videos.append(std::move(*video));
    }
    co_return videos;
}

QCoro::Task<QStringList> TrashService::setTrashed(QStringList ids, bool trashed) {
    // Arguments are built before the co_await: GCC 12 miscompiles braced initialiser lists
    // inside a co_await expression.
    engine::EncodableMap arguments{{phone_channels::idsKey, PhoneChannel::textList(ids)},
                                   {phone_channels::trashedKey, trashed}};
    QStringList changed =
        co_await idsAnswer(phone_channels::setTrashedMethod, std::move(arguments));
    // Either direction changes what the library folders hold, so earlier scans no longer match;
    // when no id changed they are kept.
    if (!changed.isEmpty() && DesktopMedia::active()) {
        DesktopMedia::forgetScans();
    }
    co_return changed;
}

QCoro::Task<QStringList> TrashService::deleteForever(QStringList ids) {
    engine::EncodableMap arguments{{phone_channels::idsKey, PhoneChannel::textList(ids)}};
    const QStringList deleted =
        co_await idsAnswer(phone_channels::deleteForeverMethod, std::move(arguments));
    // Only ids reported as deleted are forgotten; a video the host did not delete keeps its stored
    // data.
    if (!deleted.isEmpty()) {
        try {
            co_await LibraryStores::forgetVideos(deleted);
        } catch (const std::exception& error) {
            // The files are gone whatever the stores say; the caller must still learn which.
            qCWarning(lcLibrary) << "forgetting deleted videos failed:" << error.what();
        }
    }
    co_return deleted;
}
