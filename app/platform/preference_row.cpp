/*
 * Translates between a preferences table row and a PreferenceValue, in both directions, through
 * one shared set of type names. Reading picks the alternative from the stored type name and
 * accepts it only if SQLite's storage class agrees; writing visits the held alternative and binds
 * the matching name and storage class. String lists take an extra step through JSON text on both
 * ways. The two directions must change together, or values written by one are refused by the
 * other.
 */
#include "app/platform/preference_row.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

namespace preference_row {

namespace {

// The type names stored beside each value.
constexpr const char* kTypeBool = "bool";
constexpr const char* kTypeInt = "int";
constexpr const char* kTypeDouble = "double";
constexpr const char* kTypeString = "string";
constexpr const char* kTypeStringList = "string_list";

QByteArray encodeStringList(const QStringList& list) {
    auto array = nlohmann::ordered_json::array();
    for (const QString& item : list) {
        const QByteArray utf8 = item.toUtf8();
        array.push_back(std::string(utf8.constData(), static_cast<size_t>(utf8.size())));
    }
    // Compact output that keeps non-ASCII characters as they are. With the replace handler,
    // invalid UTF-8 becomes a replacement character, where the default handler would throw.
    const std::string text =
        array.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// All or nothing: ["a","b"] gives two entries and [] an empty list, but ["a",1] gives nullopt
// rather than a shortened list.
std::optional<QStringList> decodeStringList(const char* text, int size) {
    try {
        // The last argument turns parse exceptions off, so malformed text comes back as a
        // discarded value.
        const auto parsed = nlohmann::ordered_json::parse(text, text + size, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_array()) {
            return std::nullopt;
        }
        QStringList list;
        list.reserve(static_cast<qsizetype>(parsed.size()));
        for (const auto& item : parsed) {
            if (!item.is_string()) {
                return std::nullopt;
            }
            const auto& utf8 = item.get_ref<const std::string&>();
            list.append(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
        }
        return list;
    } catch (const nlohmann::ordered_json::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<PreferenceValue> decodeRow(sqlite3_stmt* statement) {
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    if (!type) {
        return std::nullopt;
    }
    // Read before any text access to column 2, because a conversion there would leave the reported
    // type undefined.
    const int storage = sqlite3_column_type(statement, 2);
    const auto is = [type](const char* name) { return std::strcmp(type, name) == 0; };
    if (is(kTypeBool) && storage == SQLITE_INTEGER) {
        const sqlite3_int64 number = sqlite3_column_int64(statement, 2);
        // A stored 2 is refused rather than read as true.
        if (number == 0 || number == 1) {
            return PreferenceValue(std::in_place_type<bool>, number == 1);
        }
        return std::nullopt;
    }
    if (is(kTypeInt) && storage == SQLITE_INTEGER) {
        return PreferenceValue(std::in_place_type<qint64>, sqlite3_column_int64(statement, 2));
    }
    if (is(kTypeDouble) && storage == SQLITE_FLOAT) {
        return PreferenceValue(std::in_place_type<double>, sqlite3_column_double(statement, 2));
    }
    // The counterpart of bindValue, which stores NaN as NULL; under any other type name a NULL is
    // refused.
    if (is(kTypeDouble) && storage == SQLITE_NULL) {
        return PreferenceValue(std::in_place_type<double>,
                               std::numeric_limits<double>::quiet_NaN());
    }
    if ((is(kTypeString) || is(kTypeStringList)) && storage == SQLITE_TEXT) {
        // The text first, then its length: that is the order SQLite documents.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
        const int size = sqlite3_column_bytes(statement, 2);
        if (!text) {
            return std::nullopt;
        }
        if (is(kTypeString)) {
            return PreferenceValue(std::in_place_type<QString>, QString::fromUtf8(text, size));
        }
        // A list that does not decode falls through to the final nullopt.
        if (auto list = decodeStringList(text, size)) {
            return PreferenceValue(std::in_place_type<QStringList>, std::move(*list));
        }
    }
    return std::nullopt;
}

// Parameters sit one higher than decodeRow's columns: ?1 is the key, which the caller binds. False
// means that a bind failed, and the type may already be bound by then.
bool bindValue(sqlite3_stmt* statement, const PreferenceValue& value, QByteArray& storage) {
    const auto bindType = [statement](const char* name) {
        // The names are literals that live as long as the program, so SQLite need not copy them.
        return sqlite3_bind_text(statement, 2, name, -1, SQLITE_STATIC) == SQLITE_OK;
    };
    const auto bindStorage = [&]() {
        // Reads storage when called, so each text branch fills it first. An empty QByteArray still
        // gives a non-null pointer, so an empty string is bound as text of length 0, not as NULL.
        return sqlite3_bind_text64(statement, 3, storage.constData(),
                                   static_cast<sqlite3_uint64>(storage.size()), SQLITE_STATIC,
                                   SQLITE_UTF8) == SQLITE_OK;
    };
    return std::visit(
        [&](const auto& typed) -> bool {
            using T = std::decay_t<decltype(typed)>;
            if constexpr (std::is_same_v<T, bool>) {
                return bindType(kTypeBool) &&
                       sqlite3_bind_int64(statement, 3, typed ? 1 : 0) == SQLITE_OK;
            } else if constexpr (std::is_same_v<T, qint64>) {
                return bindType(kTypeInt) && sqlite3_bind_int64(statement, 3, typed) == SQLITE_OK;
            } else if constexpr (std::is_same_v<T, double>) {
                return bindType(kTypeDouble) &&
                       (std::isnan(typed) ? sqlite3_bind_null(statement, 3)
                                          : sqlite3_bind_double(statement, 3, typed)) == SQLITE_OK;
            } else if constexpr (std::is_same_v<T, QString>) {
                storage = typed.toUtf8();
                return bindType(kTypeString) && bindStorage();
            } else {
                // The only alternative left here is QStringList.
                storage = encodeStringList(typed);
                return bindType(kTypeStringList) && bindStorage();
            }
        },
        value);
}

} // namespace preference_row
