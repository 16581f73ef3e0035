/*
 * Turns a preset or a list of custom gains into filter text, offers it to the shared player and
 * records the choice once the player accepts it. setPreset and setCustom both go through
 * applyFilter, then update the flags and call the change callback; applySaved sends the stored
 * choice through them with remember off. The coroutines that touch members after a wait take an
 * alive token beforehand, because the object may be gone when they resume.
 */
#include "app/music/music_eq.h"

#include "app/player/eq_filter.h"
#include "app/player/player_prefs.h"
#include "app/player/player_requests.h"

using player_requests::fireAndForget;

namespace {

const QString kCustomEq = QStringLiteral("custom");

} // namespace

MusicEq::MusicEq(std::function<AbstractMediaPlayer&()> player, std::function<void()> changed)
    : m_player(std::move(player)), m_changed(std::move(changed)) {}

QCoro::Task<bool> MusicEq::applyFilter(QString text) {
    const async::AliveToken alive = m_alive.token();
    const bool ok = co_await eq_filter::applyFilter(m_player(), text);
    if (ok && alive.alive()) {
        m_filterText = text;
    }
    co_return ok;
}

QCoro::Task<void> MusicEq::setPreset(EqPreset preset, bool remember) {
    const async::AliveToken alive = m_alive.token();
    const bool ok = co_await applyFilter(eq_preset::filter(preset));
    if (!alive.alive()) {
        co_return;
    }
    if (ok) {
        if (remember) {
            PlayerPrefs::eq = eq_preset::name(preset);
            fireAndForget(PlayerPrefs::save(), "player settings");
        }
        m_preset = preset;
        m_custom = false;
    }
    // Set on both outcomes, so a later success clears an earlier refusal and the callback hears of
    // either.
    m_failed = !ok;
    m_changed();
}

QCoro::Task<void> MusicEq::setCustom(QList<double> gains, bool remember) {
    const async::AliveToken alive = m_alive.token();
    const bool ok = co_await applyFilter(eq_filter::customEqFilter(gains));
    if (!alive.alive()) {
        co_return;
    }
    if (ok) {
        if (remember) {
            PlayerPrefs::eq = kCustomEq;
            // Every stored band is overwritten, so a short list leaves no old gain behind: with
            // five bands, three gains are stored followed by two zeros. Gains beyond the last band
            // are dropped.
            for (std::size_t i = 0; i < PlayerPrefs::eqBands.size(); ++i) {
                PlayerPrefs::eqBands[i] = static_cast<qsizetype>(i) < gains.size()
                                              ? gains.at(static_cast<qsizetype>(i))
                                              : 0.0;
            }
            fireAndForget(PlayerPrefs::save(), "player settings");
        }
        // While custom gains are in force preset() reads normal, so only custom() tells them from
        // the normal preset.
        m_preset = EqPreset::normal;
        m_custom = true;
    }
    m_failed = !ok;
    m_changed();
}

QCoro::Task<void> MusicEq::applySaved(std::function<bool()> superseded) {
    if (PlayerPrefs::eq == kCustomEq) {
        co_await setCustom(
            QList<double>(PlayerPrefs::eqBands.cbegin(), PlayerPrefs::eqBands.cend()), false);
        co_return;
    }
    // A stored name that matches no preset counts as normal and sends nothing to the player.
    const EqPreset preset = eq_preset::fromName(PlayerPrefs::eq).value_or(EqPreset::normal);
    if (preset != EqPreset::normal && !superseded()) {
        co_await setPreset(preset, false);
    }
}
