/*
 * Joins the stored watch history with the library's videos for a QML list and carries out taps,
 * removals and clearing. The route supplies an index of videos by id and the set of hidden ids;
 * load() reads RecentStore, drops the hidden ids and replaces the entries, which rows() then looks
 * up in that index. The detached actions change the store first and call load() afterwards, so the
 * list on screen comes from the store and not from local edits. A row number counts only against
 * the current entries, so the tasks check its range and turn it into an asset id before their
 * first wait.
 */
#include "app/library/pages/recent_screen_state.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/actions/library_dialogs.h"
#include "app/library/actions/video_actions.h"
#include "app/library/grid/video_thumbnail.h"
#include "app/library/library_service.h"
#include "app/library/stores/recent_store.h"
#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/library/thumbnails/thumbnail_requests.h"
#include "app/stores/store_clock.h"

#include <qcoro/qcorofuture.h>

#include <QFileInfo>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>

RecentScreenState::RecentScreenState(QObject* parent) : QObject(parent) {}

// Rebuilds the index and the hidden ids from scratch; a null route leaves both empty, so later
// rows have no video and no entry is filtered out.
void RecentScreenState::setRoute(RecentRoute* route) {
    if (route == m_route) {
        return;
    }
    m_route = route;
    m_byId.clear();
    m_hiddenIds.clear();
    if (route) {
        for (const MediaAssetPtr& video : route->videos()) {
            m_byId.insert(video->id, video);
        }
        m_hiddenIds = route->hiddenIds();
    }
    Q_EMIT changed();
    // While QML is still setting the initial properties nothing is loaded here, because
    // componentComplete() does the first load once the route is in place.
    if (m_completed) {
        reload();
    }
}

void RecentScreenState::componentComplete() {
    m_completed = true;
    reload();
}

// Before the first load there is no list to refer to, so a shared empty one stands in; loading()
// tells that state from an empty history.
const QList<RecentEntry>& RecentScreenState::entries() const {
    static const QList<RecentEntry> none;
    return m_entries ? *m_entries : none;
}

// Integer division rounds down: 3599 s gives 59 minutes, 7200 s gives 2 hours, 90000 s gives 1
// day. Days are tested before hours, so the last line sees only 1 to 23 hours.
QString RecentScreenState::timeAgo(const QDateTime& opened, const QDateTime& now,
                                   const AppStrings& texts) {
    const qint64 seconds = opened.secsTo(now);
    if (seconds < 60) {
        return texts.justNow();
    }
    const qint64 minutes = seconds / 60;
    if (minutes < 60) {
        return texts.minutesAgo(static_cast<int>(minutes));
    }
    const qint64 days = seconds / 86400;
    if (days >= 1) {
        return texts.daysAgo(static_cast<int>(std::min<qint64>(days, INT_MAX)));
    }
    return texts.hoursAgo(static_cast<int>(seconds / 3600));
}

// The guard also keeps the division from a zero duration. With dur 200, a pos of 50 gives 0.25 and
// a pos of 250 is clamped to 1.0.
std::optional<double> RecentScreenState::progressOf(const RecentEntry& entry) {
    if (entry.dur < 1) {
        return std::nullopt;
    }
    return std::clamp(static_cast<double>(entry.pos) / static_cast<double>(entry.dur), 0.0, 1.0);
}

// Built anew on each read, with a single clock reading so that all rows are measured from the same
// moment. An entry whose id is not in the index still gets a row, with hasVideo false and an empty
// key and length.
QVariantList RecentScreenState::rows() const {
    const AppStrings& texts = AppStrings::of(this);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(StoreClock::nowMs());
    QVariantList list;
    for (const RecentEntry& entry : entries()) {
        const MediaAssetPtr video = m_byId.value(entry.assetId);
        QString key;
        QString length;
        if (video) {
            ThumbnailRequests::instance().remember(video);
            key = ThumbnailCache::keyFor(*video);
            length = VideoThumbnail::lengthText(video->durationSeconds);
        }
        const std::optional<double> progress = progressOf(entry);
        list.append(QVariantMap{{QStringLiteral("assetId"), entry.assetId},
                                {QStringLiteral("name"), entry.name},
                                {QStringLiteral("timeAgo"), timeAgo(entry.time, now, texts)},
                                {QStringLiteral("hasVideo"), video != nullptr},
                                {QStringLiteral("thumbnailKey"), key},
                                {QStringLiteral("lengthText"), length},
                                {QStringLiteral("showBar"), progress.has_value()},
                                {QStringLiteral("barValue"), progress.value_or(0.0)}});
    }
    return list;
}

void RecentScreenState::reload() {
    async::detach(load(), QStringLiteral("recent load"));
}

// Contains no wait, so it needs no alive check of its own; callers that have waited must check
// before calling it.
QCoro::Task<void> RecentScreenState::load() {
    QList<RecentEntry> all = RecentStore::all();
    all.removeIf([this](const RecentEntry& entry) { return m_hiddenIds.contains(entry.assetId); });
    m_entries = std::move(all);
    Q_EMIT changed();
    co_return;
}

void RecentScreenState::open(int row) {
    async::detach(openTask(row), QStringLiteral("recent open"));
}

// Looks in the route's index first and asks the library service only for ids missing there.
// Whichever way the video turns out to be gone, `video` ends up null and one branch below handles
// it.
QCoro::Task<void> RecentScreenState::openTask(int row) {
    if (row < 0 || row >= entries().size()) {
        co_return;
    }
    const async::AliveToken alive = m_alive.token();
    // A copy, since a load() during one of the waits may replace the list this entry sits in.
    const QString id = entries().at(row).assetId;
    MediaAssetPtr video = m_byId.value(id);
    if (!video) {
        auto finding = LibraryService::assetById(id);
        video = co_await finding;
    }
    if (video) {
        // The library list (and the scan's index) may still hold a file deleted since: the file
        // itself decides, so the player is never sent to a file that is not there.
        auto locating = video->file();
        const std::optional<QString> path = co_await locating;
        bool present = false;
        if (path) {
            // The disk is queried on a pool thread so that a slow drive does not stall the UI; the
            // path is captured by value because the lambda runs outside this coroutine.
            QFuture<bool> checking =
                QtConcurrent::run([file = *path] { return QFileInfo(file).isFile(); });
            present = co_await checking;
        }
        if (!present) {
            video.reset();
        }
    }
    // The waits above touch only locals, so one check is enough here, before `this` is used again.
    if (!alive.alive()) {
        co_return;
    }
    if (!video) {
        library_dialogs::showMessage(this, AppStrings::of(this).videoNoLongerFound());
        auto removing = RecentStore::remove(id);
        co_await removing;
        if (alive.alive()) {
            co_await load();
        }
        co_return;
    }
    auto playing = playVideos(this, {video}, 0);
    co_await playing;
    if (alive.alive()) {
        co_await load();
    }
}

void RecentScreenState::remove(int row) {
    async::detach(removeTask(row), QStringLiteral("recent remove"));
}

// The store change is finished even if the page closes meanwhile; only the reload depends on the
// state.
QCoro::Task<void> RecentScreenState::removeTask(int row) {
    if (row < 0 || row >= entries().size()) {
        co_return;
    }
    const async::AliveToken alive = m_alive.token();
    auto removing = RecentStore::remove(entries().at(row).assetId);
    co_await removing;
    if (alive.alive()) {
        co_await load();
    }
}

void RecentScreenState::clearAll() {
    async::detach(clearAllTask(), QStringLiteral("recent clear"));
}

QCoro::Task<void> RecentScreenState::clearAllTask() {
    const async::AliveToken alive = m_alive.token();
    const AppStrings& texts = AppStrings::of(this);
    QList<library_dialogs::Button> buttons{{texts.cancelAction(), false},
                                           {texts.clearAllAction(), true, /*filled=*/true}};
    auto asking = library_dialogs::ask(texts.clearAllAction(), texts.clearRecentMessage(), buttons);
    const QVariant answer = co_await asking;
    // An answer that is not a bool counts as a refusal, just like the cancel button's false.
    if (!alive.alive() || answer.typeId() != QMetaType::Bool || !answer.toBool()) {
        co_return;
    }
    // Collected after the answer, so the ids match the list as it stands then. Removing by id, not
    // wiping the store, is what spares the entries load() filtered out.
    QStringList ids;
    for (const RecentEntry& entry : entries()) {
        ids.append(entry.assetId);
    }
    auto removing = RecentStore::removeAll(ids);
    co_await removing;
    if (alive.alive()) {
        co_await load();
    }
}
