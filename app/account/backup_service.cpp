#include "app/account/backup_service.h"
#include "app/account/restored_setting_rules.h"

#include "app/library/stores/favorites_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/library/stores/video_memory_store.h"
#include "app/look/app_theme.h"
#include "app/network/stream_history_store.h"
#include "app/platform/preferences.h"
#include "app/player/player_prefs.h"
#include "app/shell/app_language.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"

#include <qcoro/qcorofuture.h>

#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The history the document brings, each address checked the way typed ones are and without
// request headers: a backup file never chooses what the player sends with a stream. A key the
// document leaves out keeps its present entries.
QList<StreamEntry> restoredHistory(const BackupPlan& plan) {
    QList<StreamEntry> entries;
    QSet<QString> known;
    const auto append = [&](StreamEntry entry) {
        const std::optional<QUrl> url = StreamHistoryStore::parsePlayable(entry.url);
        if (!url || known.contains(entry.url)) {
            return;
        }
        entry.headers.clear();
        known.insert(entry.url);
        entries.append(std::move(entry));
    };
    if (plan.streamHistory) {
        for (const nlohmann::ordered_json& element : *plan.streamHistory) {
            if (std::optional<StreamEntry> entry = StreamEntry::fromJson(element)) {
                append(std::move(*entry));
            }
        }
    }
    QStringList legacy;
    if (plan.streamHistoryLegacy) {
        legacy = *plan.streamHistoryLegacy;
    }
    if (!plan.streamHistory) {
        // The present history (with its legacy addresses), then the document's legacy list.
        for (StreamEntry entry : StreamHistoryStore::entries()) {
            if (!known.contains(entry.url)) {
                known.insert(entry.url);
                entries.append(std::move(entry));
            }
        }
    } else if (!plan.streamHistoryLegacy) {
        legacy = Preferences::instance()
                     .getStringList(PreferenceKeys::streamHistoryLegacy)
                     .value_or(QStringList{});
    }
    for (const QString& url : legacy) {
        StreamEntry entry;
        entry.url = url;
        append(std::move(entry));
    }
    return entries;
}

// The document's playlists staged onto the present ones: an entry joins the playlist of its name
// as read, or makes a new one (two entries of one new name make two playlists). Runs on a worker.
PlaylistStore::Draft stagedPlaylists(PlaylistStore::Draft draft,
                                     const QList<BackupPlan::Playlist>& entries) {
    const PlaylistStore& store = PlaylistStore::videos();
    for (const BackupPlan::Playlist& entry : entries) {
        std::optional<QString> id = draft.idNamed(entry.name);
        if (!id) {
            id = store.stageCreate(draft, entry.name).id;
        }
        store.stageAddVideos(draft, *id, entry.items);
    }
    draft.finish();
    return draft;
}

// Puts every write of the plan into the batch, the playlists from their staged draft; returns
// whether the history is among them.
bool stage(PreferenceBatch& batch, const BackupPlan& plan,
           std::optional<PlaylistStore::Draft>& playlists) {
    for (const auto& [key, value] : plan.settings) {
        // A value its reader would not take leaves the present setting in place.
        if (RestoredSettingRules::accepts(key, value)) {
            batch.set(key, value);
        }
    }
    const bool history = plan.streamHistory || plan.streamHistoryLegacy;
    if (history) {
        StreamHistoryStore::stageRestore(batch, restoredHistory(plan));
    }
    if (!plan.favorites.isEmpty()) {
        FavoritesStore::stageAddAll(batch, plan.favorites);
    }
    if (playlists) {
        PlaylistStore::videos().stageWrite(batch, *playlists);
    }
    if (!plan.bookmarks.isEmpty()) {
        VideoMemoryStore::BookmarkDraft draft = VideoMemoryStore::beginBookmarks();
        bool added = false;
        for (const auto& [id, ms] : plan.bookmarks) {
            added = VideoMemoryStore::stageAddBookmark(
                        draft, id, VideoMemoryStore::Position(static_cast<double>(ms))) ||
                    added;
        }
        if (added) {
            VideoMemoryStore::stageBookmarks(batch, draft);
        }
    }
    return history;
}

} // namespace

BackupContents BackupService::readContents() {
    BackupContents contents;
    Preferences& preferences = Preferences::instance();
    for (const QString& key : BackupDocument::settingsKeys()) {
        if (std::optional<PreferenceValue> value = preferences.get(key)) {
            contents.settings.insert(key, std::move(*value));
        }
    }
    contents.favorites = FavoritesStore::all();
    for (const Playlist& playlist : PlaylistStore::videos().all()) {
        contents.playlists.append({playlist.name, playlist.items});
    }
    const QMap<QString, VideoMemoryStore::Bookmarks> bookmarks = VideoMemoryStore::allBookmarks();
    for (auto it = bookmarks.cbegin(); it != bookmarks.cend(); ++it) {
        QList<qint64> positions;
        positions.reserve(it->size());
        for (std::chrono::milliseconds position : *it) {
            positions.append(position.count());
        }
        contents.bookmarks.append({it.key(), std::move(positions)});
    }
    return contents;
}

QCoro::Task<QByteArray> BackupService::exportDocument(QList<BackupVideo> library) {
    co_return BackupDocument::writeDocument(readContents(), library);
}

QCoro::Task<BackupResult> BackupService::restore(QByteArray text, QList<BackupVideo> library) {
    // Decoding and matching a large document would hold up the window: a worker does it with its
    // own copies and hands back the plan (or none when the text is not a backup).
    QFuture<std::optional<BackupPlan>> planning =
        QtConcurrent::run([text = std::move(text), library = std::move(library)]() {
            try {
                return std::optional<BackupPlan>(BackupDocument::readDocument(text, library));
            } catch (const BackupFormatException&) {
                return std::optional<BackupPlan>();
            }
        });
    const std::optional<BackupPlan> plan = co_await planning;
    if (!plan) {
        throw BackupFormatException();
    }

    // The playlists are read, staged on a worker and written in the store's turn, so no change
    // of the store comes in while the worker runs. The other stores are read and staged after
    // the last wait: from there to the commit nothing waits, so no queued change of theirs can
    // come between their reads and the one transaction that writes them all.
    PlaylistStore& playlistStore = PlaylistStore::videos();
    auto applying = playlistStore.runExclusive([&]() -> QCoro::Task<bool> {
        std::optional<PlaylistStore::Draft> playlists;
        if (!plan->playlists.isEmpty()) {
            QFuture<PlaylistStore::Draft> staging =
                QtConcurrent::run(stagedPlaylists, playlistStore.beginDraft(), plan->playlists);
            playlists = co_await staging;
        }
        PreferenceBatch batch;
        const bool history = stage(batch, *plan, playlists);
        batch.commit();
        co_return history;
    });
    if (co_await applying) {
        StreamHistoryStore::notifyRestored();
    }

    BackupResult result;
    result.favorites = static_cast<int>(plan->favorites.size());
    result.playlists = static_cast<int>(plan->playlists.size());
    result.missing = plan->missing;

    co_await AppLanguage::load();
    co_await AppTheme::load();
    co_await PlayerPrefs::load();
    co_return result;
}
