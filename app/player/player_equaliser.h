#pragma once

// The video player's equaliser: the preset in force or the custom bands, whether the last apply
// failed, and the custom gains the menu's band control edits (a copy of the "eqBands" setting
// made when the screen opens). Choosing remembers the choice in the "eq" setting (and the gains
// in "eqBands") only when it took; each item load applies the stored choice again without
// remembering. A refused filter leaves the chain that was in force, so the choice shown stays
// the one in force and only the failure line is added.
//
// Applies are not queued: the state shown is that of the apply that finished last. Owned by the
// player screen; the player outlives it. UI thread.

#include "app/async/alive_guard.h"
#include "app/player/eq_gains.h"
#include "app/player/eq_preset.h"

#include <qcoro/qcorotask.h>

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AbstractMediaPlayer;

class PlayerEqualiser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen owns its equaliser")

    // The chips: the presets' labels, then "Custom" (index 5); the selected one.
    Q_PROPERTY(QStringList chipLabels READ chipLabels CONSTANT)
    Q_PROPERTY(int selectedChip READ selectedChip NOTIFY changed)
    Q_PROPERTY(bool custom READ custom NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(EqGains* gains READ gains CONSTANT)

public:
    static constexpr int kCustomChip = 5;

    explicit PlayerEqualiser(AbstractMediaPlayer& player, QObject* parent = nullptr);

    EqPreset preset() const { return m_preset; }
    bool custom() const { return m_custom; }
    bool failed() const { return m_failed; }
    EqGains* gains() const { return m_gains; }
    QStringList chipLabels() const;
    int selectedChip() const;

    // Copies the "eqBands" setting into the gains (when the screen opens).
    void loadGains();

    // Puts the preset in force; remembered as "eq" when it took and `remember` is set.
    QCoro::Task<void> setEq(EqPreset preset, bool remember = true);
    // Puts the custom gains in force; remembered as "custom" with the gains likewise.
    QCoro::Task<void> setCustomEq(bool remember = true);
    // The stored choice, applied again without remembering (each item load).
    QCoro::Task<void> applyStored();

    // A chip chosen (0..4 the presets, kCustomChip the bands); the chip already selected is
    // applied again. Completes once applied.
    QCoro::Task<void> choose(int chip);
    Q_INVOKABLE void chooseChip(int chip);
    // The band control's end of a change (a release or its Reset): the bands applied.
    Q_INVOKABLE void bandsChanged();

    // Tests: the filter text a preset applies instead of its own (a text libmpv refuses).
    void setFilterForTesting(EqPreset preset, const QString& text);

Q_SIGNALS:
    void changed();
    // An apply finished (tests and the latency benchmark wait on it).
    void applied(bool ok);

private:
    QString filterOf(EqPreset preset) const;

    AbstractMediaPlayer& m_player;
    EqGains* m_gains;
    EqPreset m_preset = EqPreset::normal;
    bool m_custom = false;
    bool m_failed = false;
    QMap<int, QString> m_testFilters;
    async::AliveGuard m_alive; // last: dies first
};
