/*
 * Runs the online subtitle search: a query and a language go out through a set of replaceable
 * functions, and the hits, the error and the busy flag come back as properties for QML. The public
 * calls hand coroutine tasks to async::detach, so a caller learns the outcome from signals and not
 * from a return value. searchTask and downloadTask share m_busy and hold it across their waits,
 * which keeps them from overlapping. After a wait, a task asks its alive token before it touches a
 * member, then m_closed, and leaves quietly if the sheet is gone.
 */
#include "app/player/subtitle_search_state.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/player/open_subtitles.h"
#include "app/player/subtitle_exception.h"

#include <QVariantMap>

#include <algorithm>
#include <climits>

namespace {
// Read when a state is built without services of its own; each state keeps a copy, so a change
// here doesn't reach states that already exist.
std::optional<SubtitleSearchServices> g_testServices;
} // namespace

SubtitleSearchServices SubtitleSearchServices::defaults() {
    SubtitleSearchServices services;
    services.apiKey = [] { return OpenSubtitles::apiKey(); };
    services.language = [] { return OpenSubtitles::language(); };
    services.setLanguage = [](const QString& code) { OpenSubtitles::setLanguage(code); };
    services.search = [](QString query, QString language) {
        return OpenSubtitles::search(std::move(query), std::move(language));
    };
    services.download = [](SubtitleResult result) {
        return OpenSubtitles::download(std::move(result));
    };
    return services;
}

SubtitleSearchState::SubtitleSearchState(QObject* parent)
    : SubtitleSearchState(g_testServices.value_or(SubtitleSearchServices::defaults()), parent) {}

SubtitleSearchState::SubtitleSearchState(SubtitleSearchServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

SubtitleSearchState::~SubtitleSearchState() = default;

void SubtitleSearchState::setServicesForTesting(std::optional<SubtitleSearchServices> services) {
    g_testServices = std::move(services);
}

void SubtitleSearchState::setQuery(const QString& query) {
    if (m_query != query) {
        m_query = query;
        Q_EMIT queryChanged();
    }
}

// A code that isn't in the table gives 0, so the drop-down shows the first language while
// m_language keeps its code.
int SubtitleSearchState::languageIndex() const {
    const QList<SubtitleLanguage>& table = OpenSubtitles::languages();
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (table.at(i).code == m_language) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

QVariantList SubtitleSearchState::languages() const {
    QVariantList list;
    for (const SubtitleLanguage& language : OpenSubtitles::languages()) {
        list.append(QVariantMap{{QStringLiteral("code"), language.code},
                                {QStringLiteral("name"), language.name}});
    }
    return list;
}

QString SubtitleSearchState::errorText() const {
    return m_error ? subtitleErrorText(*m_error, AppStrings::current()) : QString();
}

// A failed search leaves m_results as it was, so the error is tested first: an old empty list must
// not read as "no results" beside an error.
bool SubtitleSearchState::noResultsShown() const {
    return !m_error && m_results && m_results->isEmpty();
}

QVariantList SubtitleSearchState::resultsValue() const {
    QVariantList list;
    if (!m_results) {
        return list;
    }
    const AppStrings& strings = AppStrings::current();
    for (const SubtitleResult& hit : *m_results) {
        // The count is 64-bit but is passed on as an int: 3000000000 is capped to 2147483647
        // instead of wrapping.
        list.append(QVariantMap{
            {QStringLiteral("name"), hit.name},
            {QStringLiteral("downloads"),
             strings.downloadCount(static_cast<int>(std::min<qint64>(hit.downloadCount, INT_MAX)))},
        });
    }
    return list;
}

void SubtitleSearchState::start() {
    async::detach(startTask(), QStringLiteral("subtitle search start"));
}

void SubtitleSearchState::search() {
    async::detach(searchTask(), QStringLiteral("subtitle search"));
}

// The choice is stored even while a search or download runs; search() then does nothing, because
// searchTask turns back when busy. The hits on show stay those of the former language until a
// search succeeds.
void SubtitleSearchState::chooseLanguage(int index) {
    const QList<SubtitleLanguage>& table = OpenSubtitles::languages();
    if (m_closed || index < 0 || index >= table.size()) {
        return;
    }
    m_language = table.at(index).code;
    Q_EMIT changed();
    m_services.setLanguage(m_language);
    search();
}

void SubtitleSearchState::choose(int index) {
    async::detach(downloadTask(index), QStringLiteral("subtitle download"));
}

void SubtitleSearchState::close() {
    m_closed = true;
}

QCoro::Task<void> SubtitleSearchState::startTask() {
    // Taken while the object still exists. The token lives in the coroutine's frame, so it can be
    // asked after the object is destroyed.
    const async::AliveToken alive = m_alive.token();
    if (m_started || m_closed) {
        co_return;
    }
    // Set before the first wait, so a second start() during the key lookup turns back above.
    m_started = true;
    const QString language = m_services.language();
    // Copies in this frame: the sheet (and its functions) may go while they run.
    const auto readKey = m_services.apiKey;
    const std::optional<QString> key = co_await readKey();
    if (!alive.alive() || m_closed) {
        co_return;
    }
    m_language = language;
    // A missing key sets the error and skips the first search. searchTask doesn't check for a key,
    // so a later search() with a query clears this error and still calls the service.
    if (!key) {
        m_error = SubtitleError::noKey;
    }
    Q_EMIT changed();
    if (key && !m_query.trimmed().isEmpty()) {
        co_await searchTask();
    }
}

QCoro::Task<void> SubtitleSearchState::searchTask() {
    const async::AliveToken alive = m_alive.token();
    const QString query = m_query.trimmed();
    if (m_closed || query.isEmpty() || m_busy) {
        co_return;
    }
    // There is no wait between the test of m_busy and this line, so two calls on the UI thread
    // can't both get through.
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    try {
        const auto runSearch = m_services.search;
        QList<SubtitleResult> hits = co_await runSearch(query, m_language);
        if (!alive.alive() || m_closed) {
            co_return;
        }
        m_results = std::move(hits);
    } catch (const SubtitleException& failure) {
        if (!alive.alive() || m_closed) {
            co_return;
        }
        // m_results isn't touched, so the hits of the last good search stay listed and can still
        // be chosen.
        m_error = failure.error();
    } catch (...) {
        // Not one of the search's own failures: the sheet stops waiting, the error goes on to
        // the uncaught-error report.
        if (alive.alive() && !m_closed) {
            m_busy = false;
            Q_EMIT changed();
        }
        throw;
    }
    m_busy = false;
    Q_EMIT changed();
}

QCoro::Task<void> SubtitleSearchState::downloadTask(int index) {
    const async::AliveToken alive = m_alive.token();
    if (m_closed || m_busy || !m_results || index < 0 || index >= m_results->size()) {
        co_return;
    }
    // Copied into the frame, because m_results goes with the object, which may be destroyed during
    // the fetch.
    const SubtitleResult hit = m_results->at(index);
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    try {
        const auto fetch = m_services.download;
        const QString file = co_await fetch(hit);
        if (!alive.alive() || m_closed) {
            co_return;
        }
        // m_busy stays true after a success, so no other search or download starts while the sheet
        // closes. Nothing of the object is used after the signal, since a handler may destroy it.
        Q_EMIT finished(file);
    } catch (const SubtitleException& failure) {
        if (!alive.alive() || m_closed) {
            co_return;
        }
        m_error = failure.error();
        m_busy = false;
        Q_EMIT changed();
    } catch (...) {
        if (alive.alive() && !m_closed) {
            m_busy = false;
            Q_EMIT changed();
        }
        throw;
    }
}
