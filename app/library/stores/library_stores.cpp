#include "app/library/stores/library_stores.h"

#include "app/library/library_logging.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/library/stores/recent_store.h"
#include "app/library/stores/video_memory_store.h"
#include "app/stores/preference_batch.h"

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

QCoro::Task<void> LibraryStores::carryVideos(QHash<QString, QString> moves) {
    if (moves.isEmpty()) {
        co_return;
    }
    // Every store is read and staged at once, in the playlists' turn, with nothing awaited in
    // between: the other stores' changes are single steps on this thread, so none can fall
    // between a read here and the commit.
    PlaylistStore& playlists = PlaylistStore::videos();
    // The step is a local: GCC 12 destroys a capturing lambda written inside a co_await
    // expression twice.
    auto step = [&playlists, moves] {
        PreferenceBatch batch;
        FavoritesStore::stageCarry(batch, moves);
        RecentStore::stageCarry(batch, moves);
        PlaylistStore::Draft draft = playlists.beginDraft();
        playlists.stageCarry(draft, moves);
        playlists.stageWrite(batch, draft);
        VideoMemoryStore::stageCarry(batch, moves);
        batch.commit();
    };
    auto carrying = playlists.runExclusive(std::move(step));
    co_await carrying;
}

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
