/*
 * Shows the store's bookmarks from a copy that only reload replaces. add and remove send one
 * change to the store, wait for it and then run reload, which also takes a new add position and
 * emits changed once. A change that throws is logged and followed by the same reload, so the rows
 * show what the store really holds.
 */
#include "app/player/bookmarks_sheet.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/stores/video_memory_store.h"
#include "app/platform/abstract_media_player.h"
#include "app/player/format_playback_time.h"
#include "app/player/player_log.h"

#include <QVariantMap>

using std::chrono::milliseconds;

BookmarksSheet::BookmarksSheet(QString videoId, AbstractMediaPlayer& player, QObject* parent)
    : QObject(parent), m_videoId(std::move(videoId)), m_player(player),
      m_addPosition(player.state().position) {}

QString BookmarksSheet::addLabel() const {
    return AppStrings::current().addBookmarkAt(formatPlaybackTime(m_addPosition));
}

QVariantList BookmarksSheet::rows() const {
    QVariantList rows;
    for (const milliseconds bookmark : m_bookmarks) {
        // The position travels to QML as a double and comes back through removeAt, which casts it
        // to whole milliseconds: 90500 returns as the same 90500.
        rows.append(QVariantMap{{QStringLiteral("ms"), static_cast<double>(bookmark.count())},
                                {QStringLiteral("text"), formatPlaybackTime(bookmark)}});
    }
    return rows;
}

QCoro::Task<void> BookmarksSheet::reload() {
    // Reads are not queued by the store: the answer is the store's state now.
    m_bookmarks = VideoMemoryStore::bookmarksFor(m_videoId);
    m_loaded = true;
    m_addPosition = m_player.state().position;
    Q_EMIT changed();
    co_return;
}

QCoro::Task<void> BookmarksSheet::add() {
    // The sheet may be destroyed during the wait, so the token is taken first and asked before
    // members are touched again.
    const async::AliveToken alive = m_alive.token();
    try {
        // Stores the position addLabel showed, even if playback has moved on since.
        co_await VideoMemoryStore::addBookmark(m_videoId, m_addPosition);
    } catch (const std::exception& error) {
        qCDebug(lcPlayerScreen) << "bookmark not added:" << error.what();
    }
    if (alive.alive()) {
        co_await reload();
    }
}

QCoro::Task<void> BookmarksSheet::remove(milliseconds position) {
    const async::AliveToken alive = m_alive.token();
    try {
        co_await VideoMemoryStore::removeBookmark(m_videoId, position);
    } catch (const std::exception& error) {
        qCDebug(lcPlayerScreen) << "bookmark not removed:" << error.what();
    }
    if (alive.alive()) {
        co_await reload();
    }
}

void BookmarksSheet::addAtPosition() {
    async::detach(add(), QStringLiteral("bookmark add"));
}

void BookmarksSheet::removeAt(double positionMs) {
    async::detach(remove(milliseconds(static_cast<qint64>(positionMs))),
                  QStringLiteral("bookmark remove"));
}
