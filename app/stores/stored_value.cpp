/*
 * Turns stored preference values into JSON or id lists, and JSON back into text, without writing
 * anything itself. readJson only fetches the value and passes it to decodeJson, which works on its
 * arguments alone. The outcome of a read travels in the returned struct, so a caller has to look
 * at the damaged flag to tell an absent key from an unreadable one.
 */
#include "app/stores/stored_value.h"

#include "app/platform/preferences.h"

#include <limits>

using Json = nlohmann::ordered_json;

StoredValue::JsonRead StoredValue::readJson(const QString& key, Kind kind) {
    return decodeJson(Preferences::instance().get(key), kind);
}

StoredValue::JsonRead StoredValue::decodeJson(const std::optional<PreferenceValue>& value,
                                              Kind kind) {
    JsonRead read;
    // Set before any check, so that every early return hands back an empty container of the
    // requested kind and not a JSON null.
    read.value = kind == Kind::Array ? Json::array() : Json::object();
    if (!value) {
        return read;
    }
    const QString* stored = std::get_if<QString>(&*value);
    if (!stored) {
        read.damaged = true;
        return read;
    }
    const QByteArray utf8 = stored->toUtf8();
    try {
        // With exceptions off, malformed text gives a discarded value, which is neither array nor
        // object and so ends in the damaged branch below.
        Json parsed = Json::parse(utf8.cbegin(), utf8.cend(), nullptr, /*allow_exceptions=*/false);
        const bool expected = kind == Kind::Array ? parsed.is_array() : parsed.is_object();
        if (expected) {
            read.value = std::move(parsed);
        } else {
            read.damaged = true;
        }
    } catch (...) {
        // The parser reports by value; this guards only against allocation failures.
        read.damaged = true;
    }
    return read;
}

StoredValue::IdSetRead StoredValue::readIdSet(const QString& key) {
    IdSetRead read;
    Preferences& preferences = Preferences::instance();
    // Asked first because an empty optional from getStringList is taken as damage, which an absent
    // key is not.
    if (!preferences.contains(key)) {
        return read;
    }
    const std::optional<QStringList> stored = preferences.getStringList(key);
    if (!stored) {
        read.damaged = true;
        return read;
    }
    for (const QString& id : *stored) {
        // The first occurrence keeps its place: b, a, b is read as b, a. A duplicate does not
        // count as damage.
        if (!read.ids.contains(id)) {
            read.ids.append(id);
        }
    }
    return read;
}

QString StoredValue::encode(const Json& value) {
    // The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const Json* StoredValue::member(const Json& object, std::string_view name) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

std::optional<QString> StoredValue::asText(const Json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    const auto& text = value.get_ref<const std::string&>();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<qint64> StoredValue::asInteger(const Json& value) {
    // Unsigned has to be tested first, because is_number_integer is also true for unsigned
    // numbers: 9223372036854775808, one above the signed maximum, would otherwise come out
    // negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    return std::nullopt;
}

Json StoredValue::text(const QString& value) {
    return value.toStdString();
}
