/*
 * Shows one folder of a DLNA server as a list that can be filtered, sorted, paged, played and
 * downloaded. Pages are appended to parallel lists of entries, lowercased titles and prepared
 * rows, and refresh() derives the displayed rows from them. Row numbers coming back from the view
 * are resolved against the same filtered order, so a change to the lists, query or sort has to be
 * followed by refresh() before control returns to the event loop. Loads carry a generation number,
 * and an answer that belongs to an older load is dropped.
 */
#include "app/network/dlna_browse_screen_state.h"

#include "app/network/network_log.h"
#include "app/network/network_screen_services.h"
#include "app/network/stream_download.h"
#include "app/network/stream_history_store.h"
#include "app/network/text_trim.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/format_bytes.h"
#include "app/look/snackbars.h"
#include "app/models/play_item.h"

#include <QVariantMap>

#include <algorithm>
#include <exception>

namespace {

// "m:ss", or "h:mm:ss" from an hour on.
QString formatDuration(std::chrono::milliseconds duration) {
    // Fractions of a second are cut off: 125900 ms gives 125 s and "2:05", while 3725000 ms gives
    // 3725 s and "1:02:05".
    const qint64 total = duration.count() / 1000;
    const qint64 seconds = total % 60;
    const qint64 hours = total / 3600;
    if (hours > 0) {
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(total / 60).arg(seconds, 2, 10, QLatin1Char('0'));
}

bool isHttp(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

} // namespace

DlnaBrowseScreenState::DlnaBrowseScreenState(QObject* parent) : QObject(parent) {}

// A value of another type is ignored and the current folder stays. A valid route starts a load
// even when it equals the present one.
void DlnaBrowseScreenState::setRoute(const QVariant& route) {
    if (!route.canConvert<DlnaBrowseRoute>()) {
        return;
    }
    m_route = route.value<DlnaBrowseRoute>();
    Q_EMIT routeChanged();
    load();
}

// Returns positions in m_entries, not copies, so the same result can index the titles and the
// prepared rows. An empty query matches everything.
QList<qsizetype> DlnaBrowseScreenState::visibleIndices() const {
    QList<qsizetype> shown;
    shown.reserve(m_entries.size());
    const QString query = m_query.toLower();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (query.isEmpty() || m_lowerTitles[i].contains(query)) {
            shown.append(i);
        }
    }
    if (m_sort != ServerOrder) {
        const bool ascending = m_sort == NameAZ;
        // Folders come before files in both directions. Descending order swaps the comparison
        // rather than reversing the result, so entries with equal titles keep the server's order
        // either way.
        std::stable_sort(shown.begin(), shown.end(), [&](qsizetype a, qsizetype b) {
            if (m_entries[a].isContainer != m_entries[b].isContainer) {
                return m_entries[a].isContainer;
            }
            const int order = m_lowerTitles[a].compare(m_lowerTitles[b]);
            return ascending ? order < 0 : order > 0;
        });
    }
    return shown;
}

QList<DlnaEntry> DlnaBrowseScreenState::visible() const {
    QList<DlnaEntry> shown;
    for (const qsizetype i : visibleIndices()) {
        shown.append(m_entries[i]);
    }
    return shown;
}

void DlnaBrowseScreenState::refresh() {
    QVariantList rows;
    const QList<qsizetype> shown = visibleIndices();
    rows.reserve(shown.size());
    for (const qsizetype i : shown) {
        rows.append(m_entryRows[i]);
    }
    m_rows = std::move(rows);
    m_rowModel.setRows(m_rows);
    Q_EMIT changed();
}

// The three lists must grow together, because one index is used for all of them. The caller has to
// call refresh() afterwards.
void DlnaBrowseScreenState::addEntries(const QList<DlnaEntry>& entries) {
    for (const DlnaEntry& entry : entries) {
        m_entries.append(entry);
        m_lowerTitles.append(entry.title.toLower());
        m_entryRows.append(rowOf(entry));
    }
}

// Built once per entry when it is added; filtering and sorting only pick from the finished rows.
// An unknown or zero duration or size is left out of the subtitle, and art that is not http or
// https becomes an empty string.
QVariantMap DlnaBrowseScreenState::rowOf(const DlnaEntry& entry) const {
    QStringList details;
    if (entry.duration.count() > 0) {
        details.append(formatDuration(entry.duration));
    }
    if (entry.size && *entry.size > 0) {
        details.append(formatBytes(*entry.size));
    }
    const QString glyph = entry.isContainer ? QStringLiteral("folder")
                         : entry.isAudio() ? QStringLiteral("music_note")
                                           : QStringLiteral("movie");
    return {
        {QStringLiteral("id"), entry.id},
        {QStringLiteral("title"), entry.title},
        {QStringLiteral("subtitle"), details.join(QStringLiteral(" · "))},
        {QStringLiteral("glyph"), glyph},
        {QStringLiteral("isContainer"), entry.isContainer},
        {QStringLiteral("art"),
         entry.art && isHttp(*entry.art) ? entry.art->toString() : QString()},
        {QStringLiteral("downloadable"), downloadName(entry).has_value()},
    };
}

// A returned name implies that entry.url is set, which runDownload() relies on when it
// dereferences the address.
std::optional<QString> DlnaBrowseScreenState::downloadName(const DlnaEntry& entry) {
    if (entry.isContainer || !entry.url) {
        return std::nullopt;
    }
    return StreamDownload::fileName(*entry.url, entry.title, entry.mimeType);
}

void DlnaBrowseScreenState::load() {
    async::detach(runLoad(), QStringLiteral("DLNA browse: load"));
}
void DlnaBrowseScreenState::loadMore() {
    async::detach(runLoadMore(), QStringLiteral("DLNA browse: more"));
}
void DlnaBrowseScreenState::open(int index) {
    async::detach(runOpen(index), QStringLiteral("DLNA browse: open"));
}
void DlnaBrowseScreenState::download(int index) {
    async::detach(runDownload(index), QStringLiteral("DLNA browse: download"));
}

void DlnaBrowseScreenState::setQuery(const QString& text) {
    // Text that differs only in surrounding spaces trims to the same query and causes no refresh.
    const QString query = trimText(text);
    if (query == m_query) {
        return;
    }
    m_query = query;
    refresh();
    // The filter sees only entries already fetched, so the remaining pages may have to be loaded
    // for a complete result.
    if (needsAll()) {
        loadMore();
    }
}

void DlnaBrowseScreenState::setSort(int sort) {
    // The value arrives as a plain int, so anything outside ServerOrder to NameZA is rejected
    // here; visibleIndices() would sort an unknown value as descending.
    if (sort < ServerOrder || sort > NameZA || sort == m_sort) {
        return;
    }
    m_sort = sort;
    refresh();
    if (needsAll()) {
        loadMore();
    }
}

QCoro::Task<void> DlnaBrowseScreenState::runLoad() {
    // Taking a new number makes the answers of loads still under way stale.
    const quint64 generation = m_generation.next();
    const auto token = m_alive.token();
    // The loading state is set only for an empty list; during a reload the old rows stay until the
    // answer arrives.
    m_loading = m_entries.isEmpty();
    m_failed = false;
    Q_EMIT changed();
    DlnaPage page;
    bool ok = true;
    try {
        auto browsing = networkScreenServices().browsePage(m_route.device, m_route.objectId, 0);
        page = co_await browsing;
    } catch (const std::exception& error) {
        qCInfo(lcNetwork) << "a DLNA folder could not be read:" << error.what();
        ok = false;
    }
    // The token is tested first, since m_generation is itself a member and must not be read once
    // this object is gone.
    if (!token.alive() || !m_generation.isCurrent(generation)) {
        co_return;
    }
    if (!ok) {
        // A failing refresh replaces the list with the error.
        m_entries.clear();
        m_lowerTitles.clear();
        m_entryRows.clear();
        m_hasMore = false;
        m_failed = true;
        m_loading = false;
        refresh();
        co_return;
    }
    m_entries.clear();
    m_lowerTitles.clear();
    m_entryRows.clear();
    addEntries(page.entries);
    m_nextStart = page.nextStart;
    m_hasMore = page.hasMore;
    m_loading = false;
    // A page fetch overtaken by this load returns without clearing the flag. It has to be cleared
    // here, before runLoadMore() below, which would otherwise return at once.
    m_loadingMore = false;
    refresh();
    if (needsAll()) {
        co_await runLoadMore();
    }
}

QCoro::Task<void> DlnaBrowseScreenState::runLoadMore() {
    // Only one page fetch runs at a time; two would ask for the same m_nextStart and append its
    // entries twice.
    if (m_loadingMore || !m_hasMore) {
        co_return;
    }
    // Uses the current number instead of a new one, so fetching more does not invalidate the load
    // it extends.
    const quint64 generation = m_generation.current();
    const auto token = m_alive.token();
    m_loadingMore = true;
    while (true) {
        DlnaPage page;
        bool ok = true;
        try {
            auto browsing =
                networkScreenServices().browsePage(m_route.device, m_route.objectId, m_nextStart);
            page = co_await browsing;
        } catch (const std::exception& error) {
            qCInfo(lcNetwork) << "a later DLNA page could not be read:" << error.what();
            ok = false;
        }
        // A newer load owns the list and the loading-more flag.
        if (!token.alive() || !m_generation.isCurrent(generation)) {
            co_return;
        }
        if (!ok) {
            // The list simply ends.
            m_hasMore = false;
            refresh();
            break;
        }
        addEntries(page.entries);
        m_nextStart = page.nextStart;
        // The cap is tested after a whole page has been appended, so the list can exceed
        // kMaxEntries by part of a page.
        m_hasMore = page.hasMore && m_entries.size() < kMaxEntries;
        refresh();
        // One call normally fetches one page. It goes on only while needsAll() holds, which is
        // asked again after each page because query and sort can change during the wait.
        if (!m_hasMore || !needsAll()) {
            break;
        }
    }
    m_loadingMore = false;
}

QCoro::Task<void> DlnaBrowseScreenState::runOpen(int index) {
    // The index counts displayed rows, so it is resolved against the filtered and sorted list.
    // This local copy also stays intact if a load replaces m_entries.
    const QList<DlnaEntry> shown = visible();
    if (index < 0 || index >= shown.size()) {
        co_return;
    }
    const DlnaEntry& tapped = shown[index];
    if (tapped.isContainer) {
        const DlnaBrowseRoute route{m_route.device, tapped.id, tapped.title};
        QVariantMap properties;
        properties.insert(QStringLiteral("route"), QVariant::fromValue(route));
        auto pushing = networkScreenServices().push(QStringLiteral("DlnaBrowseScreen"), properties);
        co_await pushing;
        co_return;
    }
    // The playlist holds the playable files on display, in their displayed order, and starts at
    // the tapped one.
    QList<PlayItem> items;
    int start = -1;
    for (int i = 0; i < shown.size(); ++i) {
        const DlnaEntry& entry = shown[i];
        // The server's addresses reach the player only with a scheme it may open.
        const auto url =
            entry.url ? StreamHistoryStore::parsePlayable(entry.url->toString()) : std::nullopt;
        if (entry.isContainer || !url) {
            continue;
        }
        if (i == index) {
            // Skipped entries shift the position. With a folder, a film and a song shown, tapping
            // the song at index 2 finds one item already added, so start is 1.
            start = int(items.size());
        }
        PlayItem::NetworkOptions options;
        options.duration = entry.duration;
        options.isAudio = entry.isAudio();
        if (entry.subtitle && isHttp(*entry.subtitle)) {
            options.subtitle = entry.subtitle;
        }
        items.append(PlayItem::network(*url, entry.title, options));
    }
    // Still -1 when the tapped entry itself had no playable address, even if others did; nothing
    // is played then.
    if (start < 0) {
        Snackbars::instance().show(AppStrings::of(this).couldntPlayLink());
        co_return;
    }
    auto playing = networkScreenServices().play(this, items, start);
    co_await playing;
}

QCoro::Task<void> DlnaBrowseScreenState::runDownload(int index) {
    const QList<DlnaEntry> shown = visible();
    if (index < 0 || index >= shown.size()) {
        co_return;
    }
    const DlnaEntry entry = shown[index];
    const auto name = downloadName(entry);
    if (!name) {
        co_return;
    }
    const auto token = m_alive.token();
    auto starting = networkScreenServices().download(*entry.url, *name, {});
    const bool started = co_await starting;
    // The screen may have closed while the download was starting, and AppStrings::of() needs a
    // living object, so the message is dropped in that case.
    if (token.alive()) {
        const AppStrings& strings = AppStrings::of(this);
        Snackbars::instance().show(started ? strings.downloadStarted(*name)
                                           : strings.couldntStartDownload());
    }
}
