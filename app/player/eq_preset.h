#pragma once

// The equaliser presets both players offer: each a libmpv audio filter reached through its lavfi
// bridge, stored under the "eq" player setting by name. Free functions; any thread.

#include <QString>

#include <array>
#include <optional>

enum class EqPreset { normal, bass, treble, vocal, night };

namespace eq_preset {

// In the order the choosers show them.
inline constexpr std::array<EqPreset, 5> all{EqPreset::normal, EqPreset::bass, EqPreset::treble,
                                             EqPreset::vocal, EqPreset::night};

// The stored name ("normal", "bass", "treble", "vocal", "night").
QString name(EqPreset preset);
// The preset a stored name stands for; none for another text ("custom" included).
std::optional<EqPreset> fromName(const QString& name);
// The name shown ("Bass boost").
QString label(EqPreset preset);
// The audio-filter text; empty for normal (no filter).
QString filter(EqPreset preset);

} // namespace eq_preset
