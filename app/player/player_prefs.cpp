/*
 * Converts the shared player settings between the static members, a JSON object and one string in
 * the preferences store. load() resets the members, parses the string and hands the object to
 * fromJson(), which checks each value by itself, so one bad entry does not cost the others. save()
 * goes the other way through toJson() and writes the whole set, so a key added to one direction
 * needs adding to the other and to reset().
 */
#include "app/player/player_prefs.h"

#include "app/platform/preferences.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace key = player_prefs_key;

// These names are what the store holds; renaming one would make stored values unreadable to
// playRepeatFromName().
QString playRepeatName(PlayRepeat repeat) {
    switch (repeat) {
    case PlayRepeat::one:
        return QStringLiteral("one");
    case PlayRepeat::all:
        return QStringLiteral("all");
    case PlayRepeat::off:
        break;
    }
    return QStringLiteral("off");
}

// Searches through playRepeatName(), so the two directions cannot drift apart. The match is exact:
// "One" gives nothing.
std::optional<PlayRepeat> playRepeatFromName(const QString& name) {
    for (const PlayRepeat repeat : {PlayRepeat::off, PlayRepeat::one, PlayRepeat::all}) {
        if (playRepeatName(repeat) == name) {
            return repeat;
        }
    }
    return std::nullopt;
}

namespace {
using Json = PlayerPrefs::Json;

// The pointer leads into the object, so it is valid only while the object lives unchanged. A key
// holding JSON null is found too, and then fails the callers' kind checks.
const Json* member(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// A JSON integer (never a real such as 2.0), saturated to the int64 range.
std::optional<std::int64_t> integer(const Json& object, const char* name) {
    const Json* value = member(object, name);
    if (value == nullptr || !value->is_number_integer()) {
        return std::nullopt;
    }
    // The parser keeps non-negative integers as unsigned. Without the cap, 9223372036854775808
    // would turn negative and an aspect would clamp to 0 instead of 4.
    if (value->is_number_unsigned()) {
        const auto unsignedValue = value->get<std::uint64_t>();
        return static_cast<std::int64_t>(std::min<std::uint64_t>(
            unsignedValue, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
    }
    return value->get<std::int64_t>();
}

// A JSON number of either kind, as a real.
std::optional<double> number(const Json& object, const char* name) {
    const Json* value = member(object, name);
    if (value == nullptr || !value->is_number()) {
        return std::nullopt;
    }
    return value->get<double>();
}

std::optional<bool> flag(const Json& object, const char* name) {
    const Json* value = member(object, name);
    if (value == nullptr || !value->is_boolean()) {
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<QString> text(const Json& object, const char* name) {
    const Json* value = member(object, name);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(value->get<std::string>());
}

// Clamps before narrowing: 4294967297 cast to int first would become 1, while here it becomes the
// upper bound.
int clampInt(std::int64_t value, int low, int high) {
    return static_cast<int>(std::clamp<std::int64_t>(value, low, high));
}

// Compares exactly, which suits the real lists below because their values (1.5, 24 and so on) have
// exact binary forms.
template <typename T, size_t N> bool oneOf(T value, const T (&allowed)[N]) {
    return std::find(std::begin(allowed), std::end(allowed), value) != std::end(allowed);
}

void applyFlag(const Json& object, const char* name, bool& target) {
    if (const auto value = flag(object, name)) {
        target = *value;
    }
}
} // namespace

// Repeats the initial values of the members in the class; change both together, or a fresh start
// and a load() would differ.
void PlayerPrefs::reset() {
    aspect = 0;
    speed = 1.0;
    eq = QStringLiteral("normal");
    eqBands = {0.0, 0.0, 0.0, 0.0, 0.0};
    nowPlaying = QStringLiteral("record");
    crossfade = 0;
    bgAudio = false;
    repeat = PlayRepeat::off;
    subSize = 32.0;
    subColor = 0;
    subBg = true;
    subOutline = false;
    subBold = false;
    subPos = 0;
    tapSec = 10;
    holdSpeed = 2.0;
    gSwipe = true;
    gSeek = true;
    gHold = true;
    gTap = true;
}

// An absent key or one of the wrong kind keeps the member's current value, not its default; load()
// gets defaults by calling reset() first. For bad values the rule varies: indexes are clamped
// (aspect 9 becomes 4), listed choices are ignored (crossfade 5 changes nothing).
void PlayerPrefs::fromJson(const Json& object) {
    if (!object.is_object()) {
        return;
    }
    aspect = clampInt(integer(object, key::aspect).value_or(aspect), 0, 4);

    const double newSpeed = number(object, key::speed).value_or(speed);
    // Out of range falls back to normal speed, not to the nearest bound: 8.0 becomes 1.0, not 4.0.
    speed = newSpeed >= 0.25 && newSpeed <= 4.0 ? newSpeed : 1.0;

    // Any string is taken, as no list of preset names is checked here.
    if (const auto value = text(object, key::eq)) {
        eq = *value;
    }

    // The bands are taken all together or not at all: a wrong count or one non-number leaves all
    // five as they were. The kind check also keeps get<double>() below from throwing halfway
    // through. Each value is then clamped, so 30 becomes 12.
    if (const Json* bands = member(object, key::eqBands);
        bands != nullptr && bands->is_array() && bands->size() == eqBands.size() &&
        std::all_of(bands->begin(), bands->end(), [](const Json& b) { return b.is_number(); })) {
        for (size_t i = 0; i < eqBands.size(); ++i) {
            eqBands[i] = std::clamp(bands->at(i).get<double>(), -12.0, 12.0);
        }
    }

    applyFlag(object, key::bgAudio, bgAudio);

    if (const auto value = text(object, key::nowPlaying);
        value && (*value == u"record" || *value == u"cover" || *value == u"full")) {
        nowPlaying = *value;
    }

    // Kept as int64 so the value is compared before it is narrowed; the cast only sees a listed
    // number.
    static constexpr std::int64_t crossfades[] = {0, 2, 4, 6, 8, 12};
    if (const auto value = integer(object, key::crossfade); value && oneOf(*value, crossfades)) {
        crossfade = static_cast<int>(*value);
    }

    if (const auto value = text(object, key::repeat)) {
        repeat = playRepeatFromName(*value).value_or(repeat);
    }

    static constexpr double subSizes[] = {20, 24, 32, 40, 52};
    // number() takes integers as well, so a stored 24 matches 24.0, while 24.5 is ignored.
    if (const auto value = number(object, key::subSize); value && oneOf(*value, subSizes)) {
        subSize = *value;
    }

    subColor = clampInt(integer(object, key::subColor).value_or(subColor), 0, 2);
    applyFlag(object, key::subBg, subBg);
    applyFlag(object, key::subOutline, subOutline);
    applyFlag(object, key::subBold, subBold);
    subPos = clampInt(integer(object, key::subPos).value_or(subPos), 0, 2);

    static constexpr std::int64_t tapSeconds[] = {5, 10, 15, 30};
    if (const auto value = integer(object, key::tapSec); value && oneOf(*value, tapSeconds)) {
        tapSec = static_cast<int>(*value);
    }

    static constexpr double holdSpeeds[] = {1.5, 2.0, 3.0};
    if (const auto value = number(object, key::holdSpeed); value && oneOf(*value, holdSpeeds)) {
        holdSpeed = *value;
    }

    applyFlag(object, key::gSwipe, gSwipe);
    applyFlag(object, key::gSeek, gSeek);
    applyFlag(object, key::gHold, gHold);
    applyFlag(object, key::gTap, gTap);
}

PlayerPrefs::Json PlayerPrefs::toJson() {
    Json bands = Json::array();
    for (const double band : eqBands) {
        bands.push_back(band);
    }
    // An ordered_json object keeps insertion order, so the order of these assignments is the
    // stored order.
    Json object = Json::object();
    object[key::aspect] = aspect;
    object[key::speed] = speed;
    object[key::eq] = eq.toStdString();
    object[key::eqBands] = std::move(bands);
    object[key::nowPlaying] = nowPlaying.toStdString();
    object[key::crossfade] = crossfade;
    object[key::bgAudio] = bgAudio;
    object[key::repeat] = playRepeatName(repeat).toStdString();
    object[key::subSize] = subSize;
    object[key::subColor] = subColor;
    object[key::subBg] = subBg;
    object[key::subOutline] = subOutline;
    object[key::subBold] = subBold;
    object[key::subPos] = subPos;
    object[key::tapSec] = tapSec;
    object[key::holdSpeed] = holdSpeed;
    object[key::gSwipe] = gSwipe;
    object[key::gSeek] = gSeek;
    object[key::gHold] = gHold;
    object[key::gTap] = gTap;
    return object;
}

QCoro::Task<void> PlayerPrefs::load() {
    // Has to come first, since fromJson() leaves members without a stored key untouched and old
    // values would otherwise survive.
    reset();
    const std::optional<QString> stored =
        Preferences::instance().getString(QString::fromLatin1(key::store));
    if (stored) {
        // No exceptions: undecodable text reads as nothing stored.
        const Json decoded = Json::parse(stored->toStdString(), nullptr, false);
        if (!decoded.is_discarded() && decoded.is_object()) {
            fromJson(decoded);
        }
    }
    co_return;
}

QCoro::Task<void> PlayerPrefs::save() {
    const QString text = QString::fromStdString(toJson().dump());
    // The exception is held by the task and appears when it is awaited; cycleAspect() lets
    // fireAndForget() log it. The changed members stay in force either way.
    if (!Preferences::instance().setString(QString::fromLatin1(key::store), text)) {
        throw std::runtime_error("the player settings could not be written");
    }
    co_return;
}
