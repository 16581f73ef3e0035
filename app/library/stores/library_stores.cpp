#include "app/library/stores/library_stores.h"

#include "app/library/library_logging.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/library/stores/recent_store.h"
#include "app/library/stores/video_memory_store.h"

#include <exception>

namespace {

// Logs a failed store change of forgetVideos and keeps the first failure for the caller.
void noteForgetFailure(const char* store, std::exception_ptr& firstFailure) {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& error) {
        qCWarning(lcLibrary) << "forgetting videos in" << store << "failed:" << error.what();
    } catch (...) {
        qCWarning(lcLibrary) << "forgetting videos in" << store << "failed";
    }
    if (!firstFailure) {
        firstFailure = std::current_exception();
    }
}

} // namespace

QCoro::Task<void> LibraryStores::forgetVideos(QStringList ids) {
    // One store after the other; a failing one does not keep the next from forgetting.
    std::exception_ptr firstFailure;
    try {
        co_await FavoritesStore::removeAll(ids);
    } catch (...) {
        noteForgetFailure("favourites", firstFailure);
    }
    try {
        co_await RecentStore::removeAll(ids);
    } catch (...) {
        noteForgetFailure("recent videos", firstFailure);
    }
    try {
        co_await PlaylistStore::videos().removeFromAll(ids);
    } catch (...) {
        noteForgetFailure("playlists", firstFailure);
    }
    try {
        co_await VideoMemoryStore::forget(ids);
    } catch (...) {
        noteForgetFailure("video memory", firstFailure);
    }
    if (firstFailure) {
        std::rethrow_exception(firstFailure);
    }
}
