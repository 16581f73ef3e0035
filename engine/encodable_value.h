#pragma once

// The values a channel carries: null, bool, 32- and 64-bit integers, double, string, byte list,
// list of values and map from value to value.
//
// EncodableValue and EncodableMap live in one header because each contains the other. Both are
// plain values: copyable, movable, no thread affinity (a value may be built on one thread and
// handed to another, but not shared between threads while one of them changes it).

#include <QByteArray>
#include <QString>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;

// A map from value to value that keeps its keys in insertion order (the order they travel in).
//
// Keys are unique: insert() with a key already present replaces its value in place. Keys compare
// with EncodableValue's ==, so the int32 5 and the int64 5 are the same key. Each entry keeps its
// key's hash, so keys are compared in full only when their hashes match; small maps are searched
// linearly, larger ones through an index, so a hostile message with a huge map or deeply nested
// map keys cannot make decoding quadratic.
class EncodableMap {
public:
    using Entry = std::pair<EncodableValue, EncodableValue>;
    // Entries are stored contiguously; iteration yields them in insertion order.
    using const_iterator = const Entry*;

    EncodableMap();
    // Inserts the entries in order; a repeated key keeps its first position and its last value.
    EncodableMap(std::initializer_list<Entry> entries);
    EncodableMap(const EncodableMap& other);
    EncodableMap(EncodableMap&& other) noexcept;
    EncodableMap& operator=(const EncodableMap& other);
    EncodableMap& operator=(EncodableMap&& other) noexcept;
    ~EncodableMap();

    // Adds the entry at the end, or replaces the value of an existing equal key in place.
    void insert(const EncodableValue& key, const EncodableValue& value);
    void insert(EncodableValue&& key, EncodableValue&& value);

    // The value under the key, or nullptr. The pointer stays valid until the map changes.
    const EncodableValue* find(const EncodableValue& key) const;
    // The value under the string key (the common case: argument objects), or nullptr.
    const EncodableValue* find(const QString& key) const;

    std::size_t size() const;
    bool empty() const;
    const_iterator begin() const;
    const_iterator end() const;

    // Prepares room for the given number of entries.
    void reserve(std::size_t count);

    // Equal when both hold the same keys with equal values, in any order.
    friend bool operator==(const EncodableMap& a, const EncodableMap& b);

private:
    friend class EncodableValue;
    struct Index;

    // Order-independent hash of the entries (used by EncodableValue::hash()).
    std::size_t contentHash() const;

    template <typename Matches>
    std::ptrdiff_t position(std::size_t keyHash, const Matches& matches) const;
    std::ptrdiff_t position(const EncodableValue& key, std::size_t keyHash) const;
    template <typename Key, typename Value> void insertEntry(Key&& key, Value&& value);
    void buildIndex();

    std::vector<Entry> entries_;
    // The hash of each entry's key, at the same position.
    std::vector<std::size_t> keyHashes_;
    std::unique_ptr<Index> index_;
};

// One value on a channel.
//
// The alternative held is what was built or decoded: an integer decoded from an int64 tag stays
// an int64 even when it is small. The encoder writes every integer as int32 when it fits and as
// int64 otherwise, so the two integer alternatives are one value for == and as map keys
// (asInteger() reads both). A bool or a double never counts as an integer.
class EncodableValue {
public:
    using Variant = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, QString,
                                 QByteArray, EncodableList, EncodableMap>;

    // The kinds, in the order of the variant's alternatives.
    enum class Type { Null, Bool, Int32, Int64, Double, String, Bytes, List, Map };

    // Null.
    EncodableValue() = default;
    EncodableValue(bool value) : value_(value) {}
    EncodableValue(std::int32_t value) : value_(value) {}
    EncodableValue(std::int64_t value) : value_(value) {}
    EncodableValue(double value) : value_(value) {}
    EncodableValue(QString value) : value_(std::move(value)) {}
    EncodableValue(QByteArray value) : value_(std::move(value)) {}
    EncodableValue(EncodableList value) : value_(std::move(value)) {}
    EncodableValue(EncodableMap value) : value_(std::move(value)) {}

    // Other integer types (qint64 is long long, not int64_t, on Linux; uint, short...): through
    // integer(). 64-bit unsigned types and character types are left out on purpose, so that
    // neither a wrap-around nor a character silently becomes a number.
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, std::int32_t> &&
             !std::same_as<T, std::int64_t> && !std::same_as<T, char> &&
             !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
             !std::same_as<T, char32_t> &&
             (std::is_signed_v<T> || sizeof(T) < sizeof(std::int64_t))) EncodableValue(T value)
        : EncodableValue(integer(static_cast<std::int64_t>(value))) {}

    // A pointer would otherwise become a bool: "text" and u"text" must be QStrings.
    template <typename T> EncodableValue(T*) = delete;

    // An integer as the int32 alternative when it fits, else as the int64 one.
    static EncodableValue integer(std::int64_t value);

    Type type() const { return static_cast<Type>(value_.index()); }
    const Variant& variant() const { return value_; }

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    // The bool, or none for every other kind.
    std::optional<bool> asBool() const;
    // The int32 or int64 as a 64-bit integer, or none (also for bool and double).
    std::optional<std::int64_t> asInteger() const;
    // The double, or none (an integer is not converted).
    std::optional<double> asDouble() const;
    // The held string, byte list, list or map, or nullptr for any other kind.
    const QString* asString() const { return std::get_if<QString>(&value_); }
    const QByteArray* asBytes() const { return std::get_if<QByteArray>(&value_); }
    const EncodableList* asList() const { return std::get_if<EncodableList>(&value_); }
    const EncodableMap* asMap() const { return std::get_if<EncodableMap>(&value_); }
    EncodableList* asList() { return std::get_if<EncodableList>(&value_); }
    EncodableMap* asMap() { return std::get_if<EncodableMap>(&value_); }

    // A hash consistent with ==, randomly seeded per process (Qt's global hash seed), for indexing
    // map keys.
    std::size_t hash() const;
    // The hash of EncodableValue(text) without building one.
    static std::size_t hashString(const QString& text);

    // Same kind and equal content; the two integer alternatives compare by value, doubles as
    // doubles (so NaN is unequal to itself), maps regardless of order.
    friend bool operator==(const EncodableValue& a, const EncodableValue& b);

private:
    Variant value_;
};

// Defined here, where EncodableValue is complete.
inline std::size_t EncodableMap::size() const {
    return entries_.size();
}
inline bool EncodableMap::empty() const {
    return entries_.empty();
}
inline EncodableMap::const_iterator EncodableMap::begin() const {
    return entries_.data();
}
inline EncodableMap::const_iterator EncodableMap::end() const {
    return entries_.data() + entries_.size();
}

} // namespace engine
