/*
 * Runs the searches for cast receivers and turns the latest result into rows, an empty-list text
 * and a target by row index. The constructor and refresh() start search() detached. Each search
 * takes a number from m_searches and, after its wait, stores its result only if that number is
 * still current. rows() and target() read the same m_targets, so a row's position is the index to
 * pass to target().
 */
#include "app/player/cast_device_picker_state.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/player/player_log.h"

#include <QVariantMap>

CastDevicePickerState::CastDevicePickerState(Discover discover, QObject* parent)
    : QObject(parent), m_discover(std::move(discover)) {
    // Calling an empty std::function throws, and search() would list that as nothing found.
    if (!m_discover) {
        m_discover = [] { return CastTarget::discover(); };
    }
    refresh();
}

CastDevicePickerState::~CastDevicePickerState() = default;

QVariantList CastDevicePickerState::rows() const {
    QVariantList rows;
    rows.reserve(m_targets.size());
    for (const CastTarget& target : m_targets) {
        rows.append(QVariantMap{
            {QStringLiteral("name"), target.name()},
            {QStringLiteral("subtitle"), subtitleFor(target)},
            {QStringLiteral("chromecast"), target.chromecast().has_value()},
        });
    }
    return rows;
}

QString CastDevicePickerState::emptyText() const {
    // Rows of the search before stay listed during a refresh, so the searching text shows only
    // over an empty list.
    if (!m_targets.isEmpty()) {
        return {};
    }
    const AppStrings& strings = AppStrings::current();
    return m_searching ? strings.castSearching() : strings.castNothingFound();
}

std::optional<CastTarget> CastDevicePickerState::target(int index) const {
    if (index < 0 || index >= m_targets.size()) {
        return std::nullopt;
    }
    return m_targets.at(index);
}

void CastDevicePickerState::refresh() {
    if (m_closed) {
        return;
    }
    async::detach(search(), QStringLiteral("cast device search"));
}

void CastDevicePickerState::close() {
    m_closed = true;
    m_searches.next();
}

QCoro::Task<void> CastDevicePickerState::search() {
    // Taken before the wait: afterwards this object may be gone, and the token in this frame can
    // still be asked.
    const async::AliveToken alive = m_alive.token();
    const quint64 searchId = m_searches.next();
    m_searching = true;
    Q_EMIT changed();
    std::optional<QList<CastTarget>> found;
    try {
        // A copy in this frame: the picker may go while the search runs.
        const Discover discover = m_discover;
        found = co_await discover();
    } catch (const std::exception& error) {
        // Whatever went wrong, the spinner ends: the sheet says nothing was found.
        qCWarning(lcPlayerScreen) << "the cast device search failed:" << error.what();
    } catch (...) {
        qCWarning(lcPlayerScreen) << "the cast device search failed";
    }
    // The token comes first, so that members are read only while the object exists. If search 1
    // ends after search 2 began, it returns here and leaves m_searching true for search 2.
    if (!alive.alive() || m_closed || !m_searches.isCurrent(searchId)) {
        co_return;
    }
    // A search that threw left `found` unset, which clears the rows.
    m_targets = found.value_or(QList<CastTarget>());
    m_searching = false;
    Q_EMIT changed();
}

QString CastDevicePickerState::subtitleFor(const CastTarget& target) {
    const AppStrings& strings = AppStrings::current();
    const QString kind = target.chromecast() ? strings.googleCastKind() : strings.dlnaKind();
    const std::optional<QString> host = target.host();
    return host && !host->isEmpty() ? kind + QStringLiteral(" \u2022 ") + *host : kind;
}
