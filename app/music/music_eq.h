#pragma once

// The equaliser of music on the shared player: the preset or the five custom gains in force,
// whether the player refused the last filter, and the filter text in force (the crossfade tail
// takes it over). A refused filter leaves the one in force and what is shown with it. Part of one
// MusicController, which hands it the player and hears of each change. UI thread.

#include "app/async/alive_guard.h"
#include "app/player/eq_preset.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>

#include <functional>

class AbstractMediaPlayer;

class MusicEq {
public:
    MusicEq(std::function<AbstractMediaPlayer&()> player, std::function<void()> changed);

    // Puts a preset or the custom gains in force; `remember` stores the choice.
    QCoro::Task<void> setPreset(EqPreset preset, bool remember);
    QCoro::Task<void> setCustom(QList<double> gains, bool remember);
    // Puts the stored choice in force without storing it again; the normal preset leaves the
    // filter as it is, and a preset waits for nothing once `superseded` holds.
    QCoro::Task<void> applySaved(std::function<bool()> superseded);
    // The player's filter was cleared.
    void forgetFilter() { m_filterText.clear(); }

    EqPreset preset() const { return m_preset; }
    bool failed() const { return m_failed; }
    bool custom() const { return m_custom; }
    const QString& filterText() const { return m_filterText; }

private:
    QCoro::Task<bool> applyFilter(QString text);

    std::function<AbstractMediaPlayer&()> m_player;
    std::function<void()> m_changed;
    EqPreset m_preset = EqPreset::normal;
    bool m_failed = false;
    bool m_custom = false;
    QString m_filterText;
    // Last: dies first, so work resuming after this object is gone touches nothing.
    async::AliveGuard m_alive;
};
