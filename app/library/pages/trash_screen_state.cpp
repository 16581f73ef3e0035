/*
 * Lists the trashed videos and restores them or deletes them for good. load() fills m_videos and
 * m_rows together from one answer of TrashService, so a row number means the same video in both.
 * The actions turn that number into copies of the videos through pick() before any wait, so a
 * reload while a question is open cannot change what is acted on. Both then load again, which
 * brings the list in line with what the trash really holds.
 */
#include "app/library/pages/trash_screen_state.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/actions/delete_actions.h"
#include "app/library/actions/library_dialogs.h"
#include "app/library/format_bytes.h"
#include "app/library/trash_service.h"
#include "app/stores/store_clock.h"

#include <QPointer>
#include <QVariantMap>

TrashScreenState::TrashScreenState(QObject* parent) : QObject(parent) {}

void TrashScreenState::componentComplete() {
    async::detach(load(), QStringLiteral("trash load"));
}

// Rounds down to full days: 90000 s left gives 1, while 86399 s gives 0, the same as an expired
// item.
int TrashScreenState::daysLeft(const QDateTime& expires, const QDateTime& now) {
    const qint64 seconds = now.secsTo(expires);
    return seconds <= 0 ? 0 : static_cast<int>(seconds / 86400);
}

// The expiry wins when both times are known; with neither, the text is the size alone.
QString TrashScreenState::describe(const TrashedVideo& video, const QDateTime& now,
                                   const AppStrings& texts) {
    QString text = formatBytes(video.size);
    if (video.expires) {
        text += u" \u2022 "_qs + texts.expiresInDays(daysLeft(*video.expires, now));
    } else if (video.deleted) {
        // A trash that keeps its items until it is emptied: when it went there is what is true.
        text += u" \u2022 "_qs + texts.deletedAt(video.deleted->toLocalTime().toString(
                                     QStringLiteral("yyyy-MM-dd HH:mm")));
    }
    return text;
}

QVariantList TrashScreenState::rowsOf(const QList<TrashedVideo>& videos) const {
    const AppStrings& texts = AppStrings::of(this);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(StoreClock::nowMs());
    QVariantList list;
    list.reserve(videos.size());
    for (const TrashedVideo& video : videos) {
        list.append(QVariantMap{{QStringLiteral("id"), video.id},
                                {QStringLiteral("name"), video.name},
                                {QStringLiteral("subtitle"), describe(video, now, texts)}});
    }
    return list;
}

QCoro::Task<void> TrashScreenState::load() {
    const async::AliveToken alive = m_alive.token();
    // Taken before the wait: if a second load starts while this one is reading, this number is no
    // longer current and the older answer is dropped, even when it arrives last.
    const quint64 generation = m_loads.next();
    auto reading = TrashService::trashed();
    QList<TrashedVideo> videos = co_await reading;
    if (!alive.alive() || !m_loads.isCurrent(generation)) {
        co_return;
    }
    // Everything is in place before changed() is emitted, since bindings may read the properties
    // again during the signal.
    m_videos = std::move(videos);
    m_rows = rowsOf(m_videos);
    m_loading = false;
    Q_EMIT changed();
}

// A negative row selects all videos. A row past the end, as from a tap on an outdated list, gives
// an empty list, on which both tasks return at once.
QList<TrashedVideo> TrashScreenState::pick(int row) const {
    if (row < 0) {
        return m_videos;
    }
    return row < m_videos.size() ? QList<TrashedVideo>{m_videos.at(row)} : QList<TrashedVideo>{};
}

void TrashScreenState::restore(int row) {
    async::detach(restoreVideos(pick(row)), QStringLiteral("trash restore"));
}

void TrashScreenState::deleteForever(int row) {
    async::detach(deleteForeverVideos(pick(row)), QStringLiteral("trash delete"));
}

namespace {
QStringList idsOf(const QList<TrashedVideo>& videos) {
    QStringList ids;
    for (const TrashedVideo& video : videos) {
        ids.append(video.id);
    }
    return ids;
}
} // namespace

QCoro::Task<void> TrashScreenState::restoreVideos(QList<TrashedVideo> videos) {
    if (videos.isEmpty()) {
        co_return;
    }
    const async::AliveToken alive = m_alive.token();
    auto restoring = TrashService::setTrashed(idsOf(videos), false);
    const QStringList restored = co_await restoring;
    if (!alive.alive()) {
        co_return;
    }
    // A file already at a video's place, or its folder that cannot be made again: the video
    // stays listed, and the user learns that not all came back.
    if (restored.size() < videos.size()) {
        library_dialogs::showMessage(this, AppStrings::of(this).couldntRestoreAll());
    }
    // Also runs after a partial restore, so the videos that did come back leave the list.
    co_await load();
}

QCoro::Task<void> TrashScreenState::deleteForeverVideos(QList<TrashedVideo> videos) {
    if (videos.isEmpty()) {
        co_return;
    }
    const async::AliveToken alive = m_alive.token();
    // Asked first so that the user is not questioned twice: the app shows its own dialog only
    // where the system will not.
    auto asking = systemConfirmsDelete();
    const bool systemAsks = co_await asking;
    if (!systemAsks) {
        if (!alive.alive()) {
            co_return;
        }
        auto confirming = confirmDelete(
            this, AppStrings::of(this).deleteMessage(static_cast<int>(videos.size())));
        if (!co_await confirming) {
            co_return;
        }
    }
    // The ids come from the coroutine's own copy, so a confirmed deletion goes ahead even if the
    // page has closed; only the reload needs the state.
    auto deleting = TrashService::deleteForever(idsOf(videos));
    co_await deleting;
    if (alive.alive()) {
        co_await load();
    }
}
