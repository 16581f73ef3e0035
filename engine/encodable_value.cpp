/*
 * Compares and hashes channel values, and keeps maps of them searchable without losing insertion
 * order. Both operations recurse between the two classes: a value holding a map asks the map,
 * which asks its entries' values. A map keeps two parallel vectors, entries and key hashes, and
 * past a size threshold an index into them. Insertion and lookup hash the key first and then go
 * through position(), so values that are equal under == must also hash alike, or a key present in
 * the map would not be found.
 */
#include "engine/encodable_value.h"

#include <QHashFunctions>

#include <limits>
#include <unordered_map>

namespace engine {

namespace {

// Maps past this many entries get an index; below it a linear scan is faster than hashing.
constexpr std::size_t kIndexThreshold = 16;

// The result depends on the order of the arguments and of successive calls, which is what makes a
// list's hash depend on its element order.
std::size_t combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Distinct starting points per kind, so that e.g. an empty string and an empty list differ.
enum class HashKind : std::size_t { Null = 1, Bool, Integer, Double, String, Bytes, List, Map };

// Maps store key hashes made with this global seed, so the seed must not change while a map holds
// entries.
std::size_t kindSeed(HashKind kind) {
    return qHash(static_cast<std::size_t>(kind), QHashSeed::globalSeed());
}

} // namespace

// ---- EncodableValue ----

EncodableValue EncodableValue::integer(std::int64_t value) {
    // Both bounds are inclusive: 2147483647 becomes an Int32, 2147483648 stays an Int64.
    if (value >= std::numeric_limits<std::int32_t>::min() &&
        value <= std::numeric_limits<std::int32_t>::max()) {
        return EncodableValue(static_cast<std::int32_t>(value));
    }
    return EncodableValue(value);
}

std::optional<bool> EncodableValue::asBool() const {
    if (const bool* value = std::get_if<bool>(&value_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<std::int64_t> EncodableValue::asInteger() const {
    if (const std::int32_t* value = std::get_if<std::int32_t>(&value_)) {
        return *value;
    }
    if (const std::int64_t* value = std::get_if<std::int64_t>(&value_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<double> EncodableValue::asDouble() const {
    if (const double* value = std::get_if<double>(&value_)) {
        return *value;
    }
    return std::nullopt;
}

std::size_t EncodableValue::hashString(const QString& text) {
    return combine(kindSeed(HashKind::String), qHash(text, QHashSeed::globalSeed()));
}

std::size_t EncodableValue::hash() const {
    const std::size_t seed = QHashSeed::globalSeed();
    switch (type()) {
    case Type::Null:
        return kindSeed(HashKind::Null);
    case Type::Bool:
        return combine(kindSeed(HashKind::Bool), std::get<bool>(value_) ? 1 : 2);
    case Type::Int32:
    case Type::Int64:
        // Both integer kinds are widened to 64 bits under one seed, so the int32 5 and the int64 5
        // get the same hash, as == requires.
        return combine(kindSeed(HashKind::Integer), qHash(*asInteger(), seed));
    case Type::Double: {
        double value = std::get<double>(value_);
        // 0.0 == -0.0, so both must hash alike.
        if (value == 0.0) {
            value = 0.0;
        }
        return combine(kindSeed(HashKind::Double), qHash(value, seed));
    }
    case Type::String:
        return hashString(std::get<QString>(value_));
    case Type::Bytes:
        return combine(kindSeed(HashKind::Bytes), qHash(std::get<QByteArray>(value_), seed));
    case Type::List: {
        std::size_t result = kindSeed(HashKind::List);
        for (const EncodableValue& element : std::get<EncodableList>(value_)) {
            result = combine(result, element.hash());
        }
        return result;
    }
    case Type::Map: {
        return combine(kindSeed(HashKind::Map), std::get<EncodableMap>(value_).contentHash());
    }
    }
    return 0;
}

// Integers are settled first because the variant's own == calls different alternatives unequal,
// even for int32 5 and int64 5. If just one side is an integer, the values differ.
bool operator==(const EncodableValue& a, const EncodableValue& b) {
    const std::optional<std::int64_t> left = a.asInteger();
    const std::optional<std::int64_t> right = b.asInteger();
    if (left || right) {
        return left && right && *left == *right;
    }
    return a.value_ == b.value_;
}

// ---- EncodableMap ----

struct EncodableMap::Index {
    // Key hash to position in entries_.
    std::unordered_multimap<std::size_t, std::size_t> positions;
};

// The special members are defined here because destroying the unique_ptr needs Index to be a
// complete type, which it is not in the header.
EncodableMap::EncodableMap() = default;

EncodableMap::EncodableMap(std::initializer_list<Entry> entries) {
    reserve(entries.size());
    for (const Entry& entry : entries) {
        insert(entry.first, entry.second);
    }
}

// The index can be copied as it is, since it holds positions and not pointers, and the copied
// entries keep their positions.
EncodableMap::EncodableMap(const EncodableMap& other)
    : entries_(other.entries_), keyHashes_(other.keyHashes_),
      index_(other.index_ ? std::make_unique<Index>(*other.index_) : nullptr) {}

EncodableMap::EncodableMap(EncodableMap&& other) noexcept = default;

EncodableMap& EncodableMap::operator=(const EncodableMap& other) {
    if (this != &other) {
        // Copying first leaves this map unchanged if the copy throws, and keeps the source alive
        // when it is nested inside one of this map's own values.
        EncodableMap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

EncodableMap& EncodableMap::operator=(EncodableMap&& other) noexcept = default;

EncodableMap::~EncodableMap() = default;

std::size_t EncodableMap::contentHash() const {
    // Order-independent, like the map's ==.
    std::size_t sum = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // Addition gives the same sum in any order, and unsigned overflow simply wraps. Combining
        // key and value first ties each value to its key.
        sum += combine(keyHashes_[i], entries_[i].second.hash());
    }
    return sum;
}

void EncodableMap::reserve(std::size_t count) {
    entries_.reserve(count);
    keyHashes_.reserve(count);
}

// Returns the entry's position, or -1. keyHash must be what hash() gives for the sought key;
// matches then decides among entries with that hash, since different keys can share one.
template <typename Matches>
std::ptrdiff_t EncodableMap::position(std::size_t keyHash, const Matches& matches) const {
    if (index_) {
        const auto [first, last] = index_->positions.equal_range(keyHash);
        for (auto it = first; it != last; ++it) {
            if (matches(entries_[it->second].first)) {
                return static_cast<std::ptrdiff_t>(it->second);
            }
        }
        return -1;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (keyHashes_[i] == keyHash && matches(entries_[i].first)) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

std::ptrdiff_t EncodableMap::position(const EncodableValue& key, std::size_t keyHash) const {
    return position(keyHash, [&key](const EncodableValue& candidate) { return candidate == key; });
}

void EncodableMap::buildIndex() {
    auto index = std::make_unique<Index>();
    // Room for twice the entries lets the map keep growing for a while without a rehash.
    index->positions.reserve(entries_.size() * 2);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        index->positions.emplace(keyHashes_[i], i);
    }
    index_ = std::move(index);
}

// Replacing a value leaves the stored key alone: inserting the int64 5 over the int32 5 keeps the
// int32 key, its position and its hash. A NaN key equals nothing, so each insert of one appends a
// new entry.
template <typename Key, typename Value> void EncodableMap::insertEntry(Key&& key, Value&& value) {
    // Taken before the key is forwarded, because a moved-from key would no longer give the right
    // hash.
    const std::size_t keyHash = key.hash();
    const std::ptrdiff_t existing = position(key, keyHash);
    if (existing >= 0) {
        entries_[static_cast<std::size_t>(existing)].second = std::forward<Value>(value);
        return;
    }
    entries_.emplace_back(std::forward<Key>(key), std::forward<Value>(value));
    keyHashes_.push_back(keyHash);
    if (index_) {
        index_->positions.emplace(keyHash, entries_.size() - 1);
    } else if (entries_.size() > kIndexThreshold) {
        // The first 16 entries are scanned linearly; the 17th builds the index over all of them,
        // and later ones are added to it singly.
        buildIndex();
    }
}

void EncodableMap::insert(const EncodableValue& key, const EncodableValue& value) {
    insertEntry(key, value);
}

void EncodableMap::insert(EncodableValue&& key, EncodableValue&& value) {
    insertEntry(std::move(key), std::move(value));
}

const EncodableValue* EncodableMap::find(const EncodableValue& key) const {
    const std::ptrdiff_t found = position(key, key.hash());
    return found >= 0 ? &entries_[static_cast<std::size_t>(found)].second : nullptr;
}

const EncodableValue* EncodableMap::find(const QString& key) const {
    // Works without building a value because hash() of a string value goes through the same
    // hashString().
    const std::ptrdiff_t found =
        position(EncodableValue::hashString(key), [&key](const EncodableValue& candidate) {
            const QString* text = candidate.asString();
            return text && *text == key;
        });
    return found >= 0 ? &entries_[static_cast<std::size_t>(found)].second : nullptr;
}

bool operator==(const EncodableMap& a, const EncodableMap& b) {
    if (a.size() != b.size()) {
        return false;
    }
    // One direction is enough: keys are unique and the sizes match, so if each key of a is found
    // in b, b has no others.
    for (std::size_t i = 0; i < a.entries_.size(); ++i) {
        const auto& [key, value] = a.entries_[i];
        // The stored hash spares hashing the key again.
        const std::ptrdiff_t found = b.position(key, a.keyHashes_[i]);
        if (found < 0 || !(b.entries_[static_cast<std::size_t>(found)].second == value)) {
            return false;
        }
    }
    return true;
}

} // namespace engine
