/*
 * Pins down the access, equality and hashing rules of EncodableValue and the map behaviour that
 * rests on them. Map lookup needs equality and hash to agree, so equal integers of different width
 * must hash alike, also when nested in a key. The map tests run at several sizes so that lookup
 * with and without an index gives the same order, replacement and equality results.
 */
#include "engine/encodable_value.h"

#include "engine_test_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// A string literal must never become a bool, and a 64-bit unsigned value never wraps silently.
static_assert(!std::is_constructible_v<EncodableValue, const char*>);
// Literals decay to pointers and C++ converts pointers to bool implicitly, so the constructors
// have to rule this out.
static_assert(!std::is_constructible_v<EncodableValue, const char16_t*>);
static_assert(!std::is_constructible_v<EncodableValue, std::uint64_t>);
// qint64 is long long, which on some platforms is a different type from std::int64_t, so both have
// to be accepted.
static_assert(std::is_constructible_v<EncodableValue, qint64>);

TEST(EncodableValueAccess, EachKindAnswersOnlyForItself) {
    const EncodableValue flag(true);
    const EncodableValue number(5);
    const EncodableValue real(5.0);
    EXPECT_EQ(flag.asBool(), true);
    EXPECT_FALSE(flag.asInteger().has_value());
    EXPECT_FALSE(number.asBool().has_value());
    EXPECT_FALSE(number.asDouble().has_value());
    EXPECT_FALSE(real.asInteger().has_value());
    EXPECT_EQ(real.asDouble(), 5.0);
    // 2 to the power of 40 does not fit 32 bits, so asInteger has to return the wide value whole.
    EXPECT_EQ(EncodableValue(std::int64_t{1} << 40).asInteger(), std::int64_t{1} << 40);
    // Text, bytes and containers are reached through pointers, and a wrong kind gives nullptr,
    // where the scalar accessors give an empty optional.
    EXPECT_EQ(EncodableValue().asString(), nullptr);
    EXPECT_EQ(EncodableValue(QByteArray("x")).asString(), nullptr);
    EXPECT_EQ(EncodableValue(QStringLiteral("x")).asBytes(), nullptr);
    EXPECT_EQ(EncodableValue(EncodableList{}).asMap(), nullptr);
    EXPECT_TRUE(EncodableValue().isNull());
    EXPECT_FALSE(EncodableValue(false).isNull());
}

TEST(EncodableValueEquality, IntegersCompareByValueAcrossWidths) {
    EXPECT_EQ(EncodableValue(5), EncodableValue(std::int64_t{5}));
    EXPECT_NE(EncodableValue(5), EncodableValue(5.0));
    EXPECT_NE(EncodableValue(1), EncodableValue(true));
    EXPECT_NE(EncodableValue(0), EncodableValue());
    EXPECT_NE(EncodableValue(QByteArray("\x01", 1)), EncodableValue(EncodableList{1}));
    // Equal values need equal hashes, or a map would miss a key given in the other width.
    EXPECT_EQ(EncodableValue(5).hash(), EncodableValue(std::int64_t{5}).hash());
    // 0.0 == -0.0 holds although their bits differ, so the hash cannot be taken straight from the
    // bits.
    EXPECT_EQ(EncodableValue(0.0).hash(), EncodableValue(-0.0).hash());
}

// The same map behaviour below and above the size at which maps switch to an index.
class MapBehaviour : public testing::TestWithParam<int> {
protected:
    EncodableMap filled() const {
        EncodableMap map;
        for (int i = 0; i < GetParam(); ++i) {
            map.insert(QStringLiteral("k%1").arg(i), i);
        }
        return map;
    }
};

TEST_P(MapBehaviour, InsertKeepsOrderAndFindsEveryKey) {
    const EncodableMap map = filled();
    ASSERT_EQ(map.size(), static_cast<std::size_t>(GetParam()));
    int expected = 0;
    for (const auto& [key, value] : map) {
        EXPECT_EQ(key, EncodableValue(QStringLiteral("k%1").arg(expected)));
        EXPECT_EQ(value.asInteger(), expected);
        ++expected;
    }
    for (int i = 0; i < GetParam(); ++i) {
        const QString key = QStringLiteral("k%1").arg(i);
        // Both find overloads are tried, and a missing key gives nullptr, so each result is
        // checked before it is used.
        ASSERT_NE(map.find(key), nullptr) << i;
        EXPECT_EQ(map.find(key)->asInteger(), i);
        ASSERT_NE(map.find(EncodableValue(key)), nullptr);
        EXPECT_EQ(map.find(EncodableValue(key))->asInteger(), i);
    }
    EXPECT_EQ(map.find(QStringLiteral("absent")), nullptr);
}

TEST_P(MapBehaviour, InsertReplacesAnExistingKeyInPlace) {
    EncodableMap map = filled();
    map.insert(QStringLiteral("k0"), QStringLiteral("new"));
    EXPECT_EQ(map.size(), static_cast<std::size_t>(GetParam()));
    EXPECT_EQ(map.begin()->first, EncodableValue(QStringLiteral("k0")));
    EXPECT_EQ(*map.begin()->second.asString(), QStringLiteral("new"));
}

TEST_P(MapBehaviour, IntegerKeysMatchAcrossWidthsAndStringKeysDoNotMatchOtherKinds) {
    EncodableMap map = filled();
    map.insert(std::int64_t{7}, QStringLiteral("seven"));
    // The 32-bit 7 replaces the value of the 64-bit one, so the map grows by one entry, not two.
    map.insert(7, QStringLiteral("still seven"));
    ASSERT_NE(map.find(EncodableValue(std::int64_t{7})), nullptr);
    EXPECT_EQ(*map.find(EncodableValue(std::int64_t{7}))->asString(),
              QStringLiteral("still seven"));
    EXPECT_EQ(map.size(), static_cast<std::size_t>(GetParam()) + 1);
    EXPECT_EQ(map.find(QStringLiteral("7")), nullptr);
    EXPECT_EQ(map.find(EncodableValue(7.0)), nullptr);
}

TEST_P(MapBehaviour, CopiesAreIndependentAndEqual) {
    const EncodableMap original = filled();
    EncodableMap copy = original;
    EXPECT_EQ(copy, original);
    copy.insert(QStringLiteral("extra"), true);
    EXPECT_NE(copy, original);
    EXPECT_EQ(original.find(QStringLiteral("extra")), nullptr);
    ASSERT_NE(copy.find(QStringLiteral("extra")), nullptr);
}

TEST_P(MapBehaviour, EqualityIgnoresOrder) {
    EncodableMap reversed;
    for (int i = GetParam() - 1; i >= 0; --i) {
        reversed.insert(QStringLiteral("k%1").arg(i), i);
    }
    EXPECT_EQ(reversed, filled());
    // The hash has to ignore insertion order as well, since the two maps compare equal.
    EXPECT_EQ(EncodableValue(reversed).hash(), EncodableValue(filled()).hash());
    // Size and keys stay the same, so the difference has to come from comparing the values.
    reversed.insert(QStringLiteral("k0"), -1);
    EXPECT_NE(reversed, filled());
}

// 16 and 17 are neighbours, so tests that insert a further key also take a map from 16 entries to
// 17.
INSTANTIATE_TEST_SUITE_P(Sizes, MapBehaviour, testing::Values(3, 16, 17, 200),
                         [](const testing::TestParamInfo<int>& instance) {
                             return "Entries" + std::to_string(instance.param);
                         });

TEST(MapInitializerList, RepeatedKeyKeepsFirstPositionAndLastValue) {
    // The second a overwrites 1 with 3 but keeps its place ahead of b.
    const EncodableMap map{
        {QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("a"), 3}};
    ASSERT_EQ(map.size(), 2U);
    EXPECT_EQ(map.begin()->first, EncodableValue(QStringLiteral("a")));
    EXPECT_EQ(map.find(QStringLiteral("a"))->asInteger(), 3);
}

TEST(MapKeys, ContainerKeysAreFoundByContent) {
    EncodableMap map;
    map.insert(EncodableList{1, QStringLiteral("x")}, QStringLiteral("list"));
    map.insert(EncodableMap{{QStringLiteral("k"), 1}}, QStringLiteral("map"));
    // The stored list holds a 32-bit 1 and the probe a 64-bit 1, so width must not matter inside
    // containers either. Swapping the elements makes another key, since lists are ordered.
    ASSERT_NE(map.find(EncodableValue(EncodableList{std::int64_t{1}, QStringLiteral("x")})),
              nullptr);
    ASSERT_NE(map.find(EncodableValue(EncodableMap{{QStringLiteral("k"), 1}})), nullptr);
    EXPECT_EQ(map.find(EncodableValue(EncodableList{QStringLiteral("x"), 1})), nullptr);
}

} // namespace
