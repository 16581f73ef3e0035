/*
 * Turns a chip choice, edited bands or the stored setting into a filter text and gives it to the
 * player through eq_filter::applyFilter. The calls from QML start detached coroutines, and
 * whichever way a request comes in, it ends in setEq or setCustomEq. Both await the apply, save
 * the settings if it succeeded and was to be remembered, then update the fields and emit changed
 * before applied.
 */
#include "app/player/player_equaliser.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/platform/abstract_media_player.h"
#include "app/player/eq_filter.h"
#include "app/player/player_prefs.h"
#include "app/player/player_requests.h"
#include "app/player/player_screen_names.h"

#include <algorithm>

PlayerEqualiser::PlayerEqualiser(AbstractMediaPlayer& player, QObject* parent)
    : QObject(parent), m_player(player), m_gains(new EqGains(this)) {}

QStringList PlayerEqualiser::chipLabels() const {
    QStringList labels;
    for (const EqPreset preset : eq_preset::all) {
        labels.append(eq_preset::label(preset));
    }
    labels.append(AppStrings::current().eqCustom());
    return labels;
}

// A preset's enum value doubles as its chip index, so the enum order must match eq_preset::all,
// and the "Custom" label appended after the presets must land on kCustomChip.
int PlayerEqualiser::selectedChip() const {
    return m_custom ? kCustomChip : static_cast<int>(m_preset);
}

void PlayerEqualiser::loadGains() {
    m_gains->setGains(QList<double>(PlayerPrefs::eqBands.begin(), PlayerPrefs::eqBands.end()));
}

QString PlayerEqualiser::filterOf(EqPreset preset) const {
    const auto it = m_testFilters.constFind(static_cast<int>(preset));
    return it != m_testFilters.cend() ? *it : eq_preset::filter(preset);
}

QCoro::Task<void> PlayerEqualiser::setEq(EqPreset preset, bool remember) {
    // Taken before the await because this object can be destroyed while the filter is being
    // applied; no member may be touched afterwards until the token has been checked.
    const async::AliveToken alive = m_alive.token();
    const bool onMpv = m_player.mpv() != nullptr;
    const bool ok = co_await eq_filter::applyFilter(m_player, filterOf(preset));
    if (!alive.alive()) {
        co_return;
    }
    if (remember && ok) {
        PlayerPrefs::eq = eq_preset::name(preset);
        player_requests::fireAndForget(PlayerPrefs::save(), "player prefs save");
    }
    if (ok) {
        m_preset = preset;
        m_custom = false;
    } else if (!onMpv) {
        // Nothing can be in force on a player without filters.
        m_preset = EqPreset::normal;
        m_custom = false;
    }
    m_failed = !ok;
    Q_EMIT changed();
    Q_EMIT applied(ok);
}

QCoro::Task<void> PlayerEqualiser::setCustomEq(bool remember) {
    const async::AliveToken alive = m_alive.token();
    const bool onMpv = m_player.mpv() != nullptr;
    // A copy, so that gains edited during the await are not saved as if they were the ones
    // applied.
    const QList<double> gains = m_gains->gains();
    const bool ok = co_await eq_filter::applyFilter(m_player, eq_filter::customEqFilter(gains));
    if (!alive.alive()) {
        co_return;
    }
    if (remember && ok) {
        PlayerPrefs::eq = QString::fromLatin1(player_screen_names::customEq);
        // Cleared first, so a shorter list leaves no old values behind: three gains give three
        // bands and zeros after them.
        PlayerPrefs::eqBands.fill(0.0);
        std::copy_n(gains.begin(), std::min<qsizetype>(gains.size(), 5),
                    PlayerPrefs::eqBands.begin());
        player_requests::fireAndForget(PlayerPrefs::save(), "player prefs save");
    }
    if (ok) {
        // selectedChip looks at m_custom first, so this value does not select the normal chip.
        m_preset = EqPreset::normal;
        m_custom = true;
    } else if (!onMpv) {
        m_preset = EqPreset::normal;
        m_custom = false;
    }
    m_failed = !ok;
    Q_EMIT changed();
    Q_EMIT applied(ok);
}

QCoro::Task<void> PlayerEqualiser::applyStored() {
    if (PlayerPrefs::eq == QLatin1String(player_screen_names::customEq)) {
        // Uses the gains held in m_gains, not the setting, so loadGains must have run before.
        co_await setCustomEq(false);
        co_return;
    }
    // A name that names no preset counts as normal, which needs nothing applied.
    const EqPreset preset = eq_preset::fromName(PlayerPrefs::eq).value_or(EqPreset::normal);
    if (preset != EqPreset::normal) {
        co_await setEq(preset, false);
    }
}

QCoro::Task<void> PlayerEqualiser::choose(int chip) {
    // Chip 5 applies the bands and chip 2 the third preset; -1 or 6 completes with nothing applied
    // and no signal.
    if (chip == kCustomChip) {
        co_await setCustomEq();
    } else if (chip >= 0 && chip < kCustomChip) {
        co_await setEq(static_cast<EqPreset>(chip));
    }
}

void PlayerEqualiser::chooseChip(int chip) {
    async::detach(choose(chip), QStringLiteral("player equaliser"));
}

void PlayerEqualiser::bandsChanged() {
    async::detach(setCustomEq(), QStringLiteral("player equaliser"));
}

void PlayerEqualiser::setFilterForTesting(EqPreset preset, const QString& text) {
    m_testFilters.insert(static_cast<int>(preset), text);
}
