/*
 * Checks how the probe cache turns its entries into JSON text and back, where each path maps to an
 * array of size, modification time and a details object. One table of texts goes through the fast
 * reader, the library reader and decode. The fast reader may decline a text, but where it answers
 * it must give the library's result, and decode must succeed or fail as the library does. The
 * remaining tests cover the kinds of numbers, round trips, values JSON has no form for, and the
 * exact bytes encode writes.
 */
#include "app/library/scan/probe_cache_file.h"

#include "support/case_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

// Test cases print as their name (in test listings and failure messages).
template <typename Case>
requires requires(const Case& c) {
    // Limits the template to types with a name member. GoogleTest finds it by argument-dependent
    // lookup, since the case structs live in the same namespace.
    c.name;
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

struct TextCase {
    const char* name;
    const char* text;
    bool fastReads; // the specialised reader handles it itself
    // Counts the entries that survive reading, not the members of the text: BadEntriesDropped has
    // seven members but expects 1.
    int entries;    // -1: damaged
};

class ProbeCacheFileReadTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ProbeCacheFileReadTest, BothReadersAgreeOnEveryText) {
    const QByteArray text(GetParam().text);
    const auto library = ProbeCacheFile::decodeWithLibrary(text);
    const auto fast = ProbeCacheFile::decodeFast(text);
    const auto decoded = ProbeCacheFile::decode(text);
    EXPECT_EQ(fast.has_value(), GetParam().fastReads);
    if (fast) {
        // Stops the test here if the library refused the text, because dereferencing an empty
        // optional is undefined.
        ASSERT_TRUE(library.has_value());
        EXPECT_EQ(*fast, *library);
    }
    if (GetParam().entries < 0) {
        EXPECT_FALSE(library.has_value());
        EXPECT_FALSE(decoded.has_value());
    } else {
        // Also covers texts the fast reader declined: HugeIntegerLeftToTheLibrary has fastReads
        // false but must still decode to one entry.
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->size(), GetParam().entries);
        EXPECT_EQ(*decoded, *library);
    }
}

// The integer cases sit just outside the signed 64-bit range: 18446744073709551615 is 2^64-1 and
// -9223372036854775809 is one below the minimum. Both are left to the library and still count as
// entries, while 1e999 overflows a double and makes the whole text damaged.
const TextCase kTextCases[] = {
    {"Empty", "{}", true, 0},
    {"OneEntry", R"({"/v/a.mp4":[10,20,{"duration":1500,"title":"A"}]})", true, 1},
    {"Whitespace", " {\n \"/v/a.mp4\" : [ 10 , 20 , { } ] \r\n}\t", true, 1},
    {"ExtraElementsKept", R"({"/v/a.mp4":[10,20,{},"more",[1,{"x":null}]]})", true, 1},
    {"BadEntriesDropped",
     R"({"a":[10,20],"b":[10.0,20,{}],"c":[10,20,[]],"d":{"x":1},"e":5,"f":[],"g":[1,2,{}]})", true,
     1},
    {"Escapes", R"({"/v/\"q\"\\\/\b\f\n\r\t\u00e9\ud83c\udfac.mp4":[1,2,{"t":"\u0000"}]})", true,
     1},
    {"Utf8", "{\"/v/日本/Vidéo 🎬.mkv\":[1,2,{\"title\":\"Ünïcode\"}]}", true, 1},
    {"NestedDetails", R"({"a":[1,2,{"m":{"k":[true,false,null,-1.5e3]},"n":-0}]})", true, 1},
    {"DuplicateKeepsTheLast", R"({"a":[1,2,{}],"a":[3,4,{}]})", true, 1},
    {"HugeIntegerLeftToTheLibrary", R"({"a":[1,2,{"n":18446744073709551615}]})", false, 1},
    {"NegativeHugeIntegerLeftToTheLibrary", R"({"a":[1,2,{"n":-9223372036854775809}]})", false, 1},
    {"NumberBeyondADouble", R"({"a":[1,2,{"n":1e999}]})", false, -1},
    {"ByteOrderMarkLeftToTheLibrary", "\xEF\xBB\xBF{}", false, 0},
    {"TooDeepLeftToTheLibrary",
     R"({"a":[1,2,{"d":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}]})",
     false, 1},
    {"NotJson", "not json", false, -1},
    {"Truncated", R"({"a":[1,2,{"dur)", false, -1},
    {"TopLevelArray", "[1,2]", false, -1},
    {"TopLevelNumber", "5", false, -1},
    {"TrailingGarbage", "{} x", false, -1},
    {"LeadingZero", R"({"a":[01,2,{}]})", false, -1},
    {"LoneSurrogate", R"({"\ud800":[1,2,{}]})", false, -1},
    {"InvalidUtf8", "{\"\xC0\xAF\":[1,2,{}]}", false, -1},
    {"EncodedSurrogate", "{\"\xED\xA0\x80\":[1,2,{}]}", false, -1},
    {"ControlCharacterInText", "{\"a\tb\":[1,2,{}]}", false, -1},
    {"EmptyText", "", false, -1},
};
INSTANTIATE_TEST_SUITE_P(Texts, ProbeCacheFileReadTest, ::testing::ValuesIn(kTextCases),
                         testing_support::CaseName{});

TEST(ProbeCacheFile, NumbersKeepTheirKindAndValue) {
    const auto entries = ProbeCacheFile::decode(
        R"({"a":[9007199254740993,-5,{"i":1,"f":1.0,"e":2e3,"neg":-0.25,"big":9223372036854775807}]})");
    ASSERT_TRUE(entries.has_value());
    const ProbeCacheEntry entry = entries->value(QStringLiteral("a"));
    // This is 2^53+1, which a double cannot hold, so a reader that went through double would
    // return 9007199254740992.
    EXPECT_EQ(entry.size, 9007199254740993);
    EXPECT_EQ(entry.modifiedMs, -5);
    EXPECT_EQ(entry.details.value(QStringLiteral("i")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(entry.details.value(QStringLiteral("f")).typeId(), QMetaType::Double);
    EXPECT_EQ(entry.details.value(QStringLiteral("e")).toDouble(), 2000.0);
    EXPECT_EQ(entry.details.value(QStringLiteral("neg")).toDouble(), -0.25);
    EXPECT_EQ(entry.details.value(QStringLiteral("big")).toLongLong(),
              std::numeric_limits<qint64>::max());
}

TEST(ProbeCacheFile, WhatIsWrittenReadsBackTheSame) {
    ProbeCacheEntries entries;
    // The quote, backslash and line break in the path force encode to escape keys as well as
    // values.
    entries.insert(QStringLiteral("/v/Clip \"1\"\\\n.mkv"),
                   {123,
                    -4567,
                    {{QStringLiteral("duration"), qlonglong(1500)},
                     {QStringLiteral("ratio"), 0.1},
                     {QStringLiteral("whole"), 3.0},
                     {QStringLiteral("title"), QStringLiteral("日本 🎬 \x01")},
                     {QStringLiteral("list"), QVariantList{true, QVariant(), 2}},
                     {QStringLiteral("none"), QVariant()}}});
    entries.insert(QStringLiteral("/m/a.mp3"), {1, 2, {}});
    const QByteArray text = ProbeCacheFile::encode(entries);
    const auto fast = ProbeCacheFile::decodeFast(text);
    ASSERT_TRUE(fast.has_value());
    EXPECT_EQ(*fast, entries);
    const ProbeDetails details = fast->value(QStringLiteral("/v/Clip \"1\"\\\n.mkv")).details;
    // QVariant compares numbers across types, so an integer 3 would equal 3.0 and pass the
    // comparison above. The type is checked on its own to show that a whole double keeps its
    // fraction in the text.
    EXPECT_EQ(details.value(QStringLiteral("whole")).typeId(), QMetaType::Double);
    EXPECT_EQ(details.value(QStringLiteral("ratio")).toDouble(), 0.1);
    EXPECT_EQ(ProbeCacheFile::decodeWithLibrary(text), entries);
}

TEST(ProbeCacheFile, WhatJsonCannotHoldIsWrittenAsNull) {
    ProbeCacheEntries entries;
    entries.insert(QStringLiteral("a"),
                   {1,
                    2,
                    {{QStringLiteral("inf"), std::numeric_limits<double>::infinity()},
                     {QStringLiteral("bytes"), QByteArray("\x01\x02")}}});
    const auto decoded = ProbeCacheFile::decode(ProbeCacheFile::encode(entries));
    ASSERT_TRUE(decoded.has_value());
    const ProbeDetails details = decoded->value(QStringLiteral("a")).details;
    // A missing key also yields an invalid QVariant, so this check shows that the member was
    // written as null and not left out.
    EXPECT_TRUE(details.contains(QStringLiteral("inf")));
    EXPECT_FALSE(details.value(QStringLiteral("inf")).isValid());
    EXPECT_FALSE(details.value(QStringLiteral("bytes")).isValid());
}

TEST(ProbeCacheFile, MembersAreWrittenSortedByPath) {
    ProbeCacheEntries entries;
    // Inserted in reverse order, so the expected text cannot come from insertion order. The
    // comparison is on bytes, which also fixes the absence of whitespace.
    entries.insert(QStringLiteral("/b"), {1, 1, {}});
    entries.insert(QStringLiteral("/a"), {2, 2, {}});
    EXPECT_EQ(ProbeCacheFile::encode(entries), QByteArray(R"({"/a":[2,2,{}],"/b":[1,1,{}]})"));
}

} // namespace
