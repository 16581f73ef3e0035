#include "app/player/eq_preset.h"

#include "app/l10n/app_strings.h"

namespace eq_preset {

QString name(EqPreset preset) {
    switch (preset) {
    case EqPreset::normal:
        return QStringLiteral("normal");
    case EqPreset::bass:
        return QStringLiteral("bass");
    case EqPreset::treble:
        return QStringLiteral("treble");
    case EqPreset::vocal:
        return QStringLiteral("vocal");
    case EqPreset::night:
        return QStringLiteral("night");
    }
    return QStringLiteral("normal");
}

std::optional<EqPreset> fromName(const QString& text) {
    for (const EqPreset preset : all) {
        if (name(preset) == text) {
            return preset;
        }
    }
    return std::nullopt;
}

QString label(EqPreset preset) {
    const AppStrings& strings = AppStrings::current();
    switch (preset) {
    case EqPreset::normal:
        return strings.eqNormal();
    case EqPreset::bass:
        return strings.eqBass();
    case EqPreset::treble:
        return strings.eqTreble();
    case EqPreset::vocal:
        return strings.eqVocal();
    case EqPreset::night:
        return strings.eqNight();
    }
    return strings.eqNormal();
}

QString filter(EqPreset preset) {
    switch (preset) {
    case EqPreset::normal:
        return QString();
    case EqPreset::bass:
        // A bass shelf raised by 8 dB at 110 Hz.
        return QStringLiteral("lavfi=[bass=g=8:f=110:w=0.6]");
    case EqPreset::treble:
        // A treble shelf raised by 6 dB at 4 kHz.
        return QStringLiteral("lavfi=[treble=g=6:f=4000:w=0.6]");
    case EqPreset::vocal:
        // The voice band raised, the bass lowered a little.
        return QStringLiteral("lavfi=[equalizer=f=2500:t=o:w=2:g=5,bass=g=-3:f=120]");
    case EqPreset::night:
        // Dynamic loudness normalisation: quiet parts up, loud parts down.
        return QStringLiteral("lavfi=[dynaudnorm=f=250:g=15:p=0.8]");
    }
    return QString();
}

} // namespace eq_preset
