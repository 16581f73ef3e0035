#pragma once

// The settings the video player and the music player share, kept in static members that the
// players read and change directly; whoever changes one calls save(). Stored as one JSON object
// under "player_prefs_v1" in the preferences store. UI thread.

#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>

#include <QString>

#include <array>
#include <optional>

// The repeat mode both players share; stored by name.
enum class PlayRepeat { off, one, all };

QString playRepeatName(PlayRepeat repeat);
std::optional<PlayRepeat> playRepeatFromName(const QString& name);

// The preferences key and the member keys of the stored object, in the stored order.
namespace player_prefs_key {
inline constexpr char store[] = "player_prefs_v1";
inline constexpr char aspect[] = "aspect";
inline constexpr char speed[] = "speed";
inline constexpr char eq[] = "eq";
inline constexpr char eqBands[] = "eqBands";
inline constexpr char nowPlaying[] = "nowPlaying";
inline constexpr char crossfade[] = "crossfade";
inline constexpr char bgAudio[] = "bgAudio";
inline constexpr char repeat[] = "repeat";
inline constexpr char subSize[] = "subSize";
inline constexpr char subColor[] = "subColor";
inline constexpr char subBg[] = "subBg";
inline constexpr char subOutline[] = "subOutline";
inline constexpr char subBold[] = "subBold";
inline constexpr char subPos[] = "subPos";
inline constexpr char tapSec[] = "tapSec";
inline constexpr char holdSpeed[] = "holdSpeed";
inline constexpr char gSwipe[] = "gSwipe";
inline constexpr char gSeek[] = "gSeek";
inline constexpr char gHold[] = "gHold";
inline constexpr char gTap[] = "gTap";
} // namespace player_prefs_key

class PlayerPrefs {
public:
    using Json = nlohmann::ordered_json;

    static inline int aspect = 0;     // 0 fit, 1 crop, 2 stretch, 3 wide, 4 classic
    static inline double speed = 1.0; // 0.25..4.0
    static inline QString eq = QStringLiteral("normal");         // preset name or "custom"
    static inline std::array<double, 5> eqBands{};               // dB, each -12..12
    static inline QString nowPlaying = QStringLiteral("record"); // "record", "cover", "full"
    static inline int crossfade = 0;                             // 0, 2, 4, 6, 8 or 12 seconds
    static inline bool bgAudio = false;
    static inline PlayRepeat repeat = PlayRepeat::off;
    static inline double subSize = 32.0; // 20, 24, 32, 40 or 52
    static inline int subColor = 0;      // 0..2
    static inline bool subBg = true;
    static inline bool subOutline = false;
    static inline bool subBold = false;
    static inline int subPos = 0;         // 0 "Low", 1 "Raised", 2 "High"
    static inline int tapSec = 10;        // 5, 10, 15 or 30
    static inline double holdSpeed = 2.0; // 1.5, 2.0 or 3.0
    static inline bool gSwipe = true;
    static inline bool gSeek = true;
    static inline bool gHold = true;
    static inline bool gTap = true;

    // Resets every setting, then applies the stored object when there is a decodable one;
    // anything damaged or foreign leaves the defaults, and nothing is reported.
    static QCoro::Task<void> load();
    // Writes every setting as compact JSON. A store that refuses the write fails the task
    // (callers detach it, so the failure is reported).
    static QCoro::Task<void> save();

    static void reset();
    // Applies each key that has its expected JSON kind and an accepted value.
    static void fromJson(const Json& object);
    // The 20 keys in the stored order; reals as reals (1.0), integers as integers.
    static Json toJson();
};
