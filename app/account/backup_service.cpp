#include "app/account/backup_service.h"

#include "app/library/favorites_store.h"
#include "app/library/playlist_store.h"
#include "app/library/video_memory_store.h"
#include "app/look/app_theme.h"
#include "app/network/stream_history_store.h"
#include "app/platform/preferences.h"
#include "app/player/player_prefs.h"
#include "app/shell/app_language.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"

#include <qcoro/qcorofuture.h>

#include <QHash>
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

// Puts every write of the plan into the batch; returns whether the history is among them.
bool stage(PreferenceBatch& batch, const BackupPlan& plan) {
    for (const auto& [key, value] : plan.settings) {
        batch.set(key, value);
    }
    const bool history = plan.streamHistory || plan.streamHistoryLegacy;
    if (history) {
        StreamHistoryStore::stageRestore(batch, restoredHistory(plan));
    }
    if (!plan.favorites.isEmpty()) {
        FavoritesStore::stageAddAll(batch, plan.favorites);
    }
    if (!plan.playlists.isEmpty()) {
        PlaylistStore& store = PlaylistStore::videos();
        PlaylistStore::Draft draft = store.beginDraft();
        // Indexed once: two entries with the same new name make two playlists.
        QHash<QString, QString> byName;
        for (const Playlist& playlist : store.all()) {
            byName.insert(playlist.name, playlist.id);
        }
        for (const BackupPlan::Playlist& entry : plan.playlists) {
            QString id = byName.value(entry.name);
            if (!byName.contains(entry.name)) {
                id = store.stageCreate(draft, entry.name).id;
            }
            store.stageAddVideos(draft, id, entry.items);
        }
        store.stageWrite(batch, draft);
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

    // From here to the commit nothing waits, so no queued change of a store can come between
    // the reads of the staging and the one transaction that writes them all.
    PreferenceBatch batch;
    const bool history = stage(batch, *plan);
    batch.commit();
    if (history) {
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
