/*
 * Maps each preference key in the table to two callbacks, one that writes an id through the owning
 * store and one that looks the same id up again. A parameterised test takes one row, runs its
 * write to the end or leaves it pending, and then asks holds about that id, without knowing which
 * store is behind the row. The rows keep no state of their own, because their callbacks reach the
 * stores through static functions or shared instances.
 */
#pragma once

// One write and one look-up per store, so that the rules every store shares (the queue, damaged
// values) are tested as one table over all of them.

#include "app/library/stores/created_folders_store.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/library/stores/recent_store.h"
#include "app/library/stores/video_memory_store.h"
#include "app/network/pinned_server_store.h"
#include "app/network/stream_history_store.h"
#include "app/network/stream_progress_store.h"
#include "app/stores/preference_keys.h"
#include "app/stores/stored_value.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

namespace store_test {

struct StoreCase {
    const char* name;
    QString key;
    // Stores something under the id.
    std::function<QCoro::Task<void>(QString id)> write;
    // Whether the store holds something under the id.
    std::function<bool(const QString& id)> holds;
    // GoogleTest finds this friend by argument-dependent lookup and prints the name in its
    // messages; without it the parameter would show up as raw bytes.
    friend void PrintTo(const StoreCase& value, std::ostream* out) { *out << value.name; }
};

// A playlist is created from a name alone, so the test's id is stored as the name and the look-up
// has to compare names.
inline bool playlistNamed(PlaylistStore& store, const QString& name) {
    // The list is held in a local so that both iterators come from the same object.
    const auto all = store.all();
    return std::any_of(all.cbegin(), all.cend(), [&](const Playlist& p) { return p.name == name; });
}

// The write lambdas are coroutines, so they capture nothing and take the id by value. The
// parameter is copied into the coroutine frame and survives a suspension, while a capture would
// live in the lambda object and a reference could outlast the caller's string.
inline std::vector<StoreCase> storeCases() {
    using namespace std::chrono_literals;
    // A row's write should run once per id: the PinnedServers row toggles, and a second toggle of
    // the same id takes it out again.
    return {
        {"Recent", PreferenceKeys::recentOpened,
         [](QString id) -> QCoro::Task<void> { co_await RecentStore::recordOpened(id, id); },
         [](const QString& id) { return RecentStore::progressFor(id).has_value(); }},
        {"StreamProgress", PreferenceKeys::streamProgress,
         [](QString id) -> QCoro::Task<void> { co_await StreamProgressStore::save(id, 1, 2); },
         [](const QString& id) { return StreamProgressStore::progressFor(id).has_value(); }},
        {"StreamHistory", PreferenceKeys::streamHistory,
         [](QString id) -> QCoro::Task<void> { co_await StreamHistoryStore::add(id); },
         [](const QString& id) {
             const auto entries = StreamHistoryStore::entries();
             return std::any_of(entries.cbegin(), entries.cend(),
                                [&](const StreamEntry& e) { return e.url == id; });
         }},
        {"PinnedServers", PreferenceKeys::dlnaPinned,
         [](QString id) -> QCoro::Task<void> { co_await PinnedServerStore::toggle(id); },
         [](const QString& id) { return PinnedServerStore::all().contains(id); }},
        {"HiddenFolders", PreferenceKeys::hiddenFolderIds,
         [](QString id) -> QCoro::Task<void> { co_await HiddenFoldersStore::setHidden(id, true); },
         [](const QString& id) { return HiddenFoldersStore::hiddenFolderIds().contains(id); }},
        {"VideoPlaylists", PreferenceKeys::videoPlaylists,
         [](QString id) -> QCoro::Task<void> { co_await PlaylistStore::videos().create(id); },
         [](const QString& id) { return playlistNamed(PlaylistStore::videos(), id); }},
        {"MusicPlaylists", PreferenceKeys::musicPlaylists,
         [](QString id) -> QCoro::Task<void> { co_await PlaylistStore::music().create(id); },
         [](const QString& id) { return playlistNamed(PlaylistStore::music(), id); }},
        {"VideoChoices", PreferenceKeys::videoChoices,
         [](QString id) -> QCoro::Task<void> {
             // The track is an arbitrary text, since the look-up only asks whether a choice exists
             // for the id.
             co_await VideoMemoryStore::setAudioTrack(id, QStringLiteral("2"));
         },
         [](const QString& id) { return VideoMemoryStore::choicesFor(id).audioTrack.has_value(); }},
        {"VideoBookmarks", PreferenceKeys::videoBookmarks,
         [](QString id) -> QCoro::Task<void> { co_await VideoMemoryStore::addBookmark(id, 5s); },
         [](const QString& id) { return !VideoMemoryStore::bookmarksFor(id).isEmpty(); }},
        {"Favorites", PreferenceKeys::favoriteVideoIds,
         [](QString id) -> QCoro::Task<void> { co_await FavoritesStore::toggle(id); },
         [](const QString& id) { return FavoritesStore::all().contains(id); }},
        {"CreatedFolders", PreferenceKeys::createdFolders,
         [](QString id) -> QCoro::Task<void> { co_await CreatedFoldersStore::add(id); },
         [](const QString& id) {
             // This looks in the set stored under the preference key instead of asking
             // CreatedFoldersStore.
             return StoredValue::readIdSet(PreferenceKeys::createdFolders).ids.contains(id);
         }},
    };
}

} // namespace store_test
