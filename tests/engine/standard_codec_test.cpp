/*
 * Fixes the codec's byte format from both sides: the exact bytes a value encodes to, the value and
 * kind that bytes decode to, and the DecodeError that malformed bytes must raise. Tables of named
 * cases feed the parameterised tests for values, integers, round trips, broken input and invalid
 * UTF-8, while plain tests cover method calls and reply envelopes. Small helpers build large or
 * deeply nested values and their expected bytes separately, so the codec is not checked against
 * its own output there. In the format, a tag byte comes first, multi-byte numbers are
 * little-endian, and doubles are aligned from the start of the message.
 */
#include "engine/standard_codec.h"

#include "engine_test_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::DecodeError;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodCall;
using engine::MethodReply;
using engine::StandardCodec;
using engine_test::bytesOf;
using engine_test::hexOf;

// Takes UTF-8, so that cases can spell non-ASCII text as byte escapes that can be compared with
// the expected hex.
EncodableValue text(const char* utf8) {
    return EncodableValue(QString::fromUtf8(utf8));
}

QByteArray repeated(qsizetype count, char byte) {
    return QByteArray(count, byte);
}

// Repeats a whole byte pattern: 100 times "c3a9" gives the 200 bytes of a hundred two-byte
// characters.
QByteArray repeatedText(qsizetype count, const char* hex) {
    return bytesOf(hex).repeated(count);
}

// count lists inside each other, the innermost empty.
EncodableValue nestedLists(int count) {
    EncodableValue value{EncodableList{}};
    // Starts at 1 because the empty list above is already one level, so a count of 64 wraps it 63
    // times.
    for (int i = 1; i < count; ++i) {
        value = EncodableValue(EncodableList{value});
    }
    return value;
}

// The encoded form of nestedLists for the same count. Each "0c 01" opens a list of one element and
// "0c 00" is the empty innermost one, so a count of 3 gives 0c 01 0c 01 0c 00.
QByteArray nestedListBytes(int count) {
    QByteArray bytes;
    for (int i = 1; i < count; ++i) {
        bytes += bytesOf("0c 01");
    }
    return bytes + bytesOf("0c 00");
}

// ---- Golden bytes: encode gives exactly these bytes, and they decode to the same kind ----

struct GoldenCase {
    // Shown in test listings instead of the bytes of the case.
    friend void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }
    std::string name;
    EncodableValue value;
    QByteArray bytes;
};

class GoldenBytes : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenBytes, EncodesToTheBytes) {
    // Compares the hex forms, so a failure can be read against the hex in the table.
    EXPECT_EQ(hexOf(StandardCodec::encode(GetParam().value)), hexOf(GetParam().bytes));
}

TEST_P(GoldenBytes, DecodesToTheSameKindAndValue) {
    const EncodableValue decoded = StandardCodec::decode(GetParam().bytes);
    // The kind is compared as well, since equal values need not be of the same kind: an Int64 can
    // equal an Int32.
    EXPECT_EQ(decoded.type(), GetParam().value.type());
    EXPECT_EQ(decoded, GetParam().value);
}

// A row here must hold in both directions, so its value has to be in the form the decoder gives
// back. A small number held as Int64 does not belong here, because it is written as int32 and
// returns as Int32.
std::vector<GoldenCase> goldenCases() {
    // These lengths sit on both sides of each change in the size prefix. Up to 253 the size is one
    // byte, so 253 is fd. From 254 it is fe and two bytes, so 254 is fe fe00. From 65536 it is ff
    // and four bytes, so 65536 is ff 00000100.
    const QString s253(253, u'a');
    const QString s254(254, u'a');
    const QString s65535(65535, u'a');
    const QString s65536(65536, u'a');
    // Zero bytes after tag 06 bring the double to an offset divisible by eight. Alone, the tag
    // ends at offset 1 and seven zeros follow. In a one-element list, 0c 01 06 takes three bytes,
    // so five follow. After "abc" in a list the tag ends at exactly 8, so none do. In
    // TwoDoublesInList the second tag ends at 17, so seven zeros lead to 24. In ListSize254 the
    // parentheses matter: they make 254 null elements, where braces would make one integer.
    return {
        {"Null", {}, bytesOf("00")},
        {"True", true, bytesOf("01")},
        {"False", false, bytesOf("02")},
        {"Int32Zero", 0, bytesOf("03 00000000")},
        {"Int32MinusOne", -1, bytesOf("03 ffffffff")},
        {"Int32Max", std::numeric_limits<std::int32_t>::max(), bytesOf("03 ffffff7f")},
        {"Int32Min", std::numeric_limits<std::int32_t>::min(), bytesOf("03 00000080")},
        {"Int64JustAboveInt32", EncodableValue::integer(2147483648LL),
         bytesOf("04 00000080 00000000")},
        {"Int64JustBelowInt32", EncodableValue::integer(-2147483649LL),
         bytesOf("04 ffffff7f ffffffff")},
        {"Int64Max", std::numeric_limits<std::int64_t>::max(), bytesOf("04 ffffffffffffff7f")},
        {"Int64Min", std::numeric_limits<std::int64_t>::min(), bytesOf("04 0000000000000080")},
        {"DoublePaddedToEight", 1.5, bytesOf("06 00000000000000 000000000000f83f")},
        {"NegativeZero", -0.0, bytesOf("06 00000000000000 0000000000000080")},
        {"EmptyString", QString(), bytesOf("07 00")},
        {"Utf8String", text("h\xc3\xa9llo"), bytesOf("07 06 68c3a96c6c6f")},
        {"StringWithNul", EncodableValue(QString(QChar(0))), bytesOf("07 01 00")},
        {"StringSize253OneByte", s253, bytesOf("07 fd") + repeated(253, 'a')},
        {"StringSize254TwoBytes", s254, bytesOf("07 fe fe00") + repeated(254, 'a')},
        {"StringSize65535TwoBytes", s65535, bytesOf("07 fe ffff") + repeated(65535, 'a')},
        {"StringSize65536FourBytes", s65536, bytesOf("07 ff 00000100") + repeated(65536, 'a')},
        // Non-ASCII text: the size is that of the UTF-8 form, not of the UTF-16 one.
        {"NonAsciiSize200", QString(100, QChar(0xE9)),
         bytesOf("07 c8") + repeatedText(100, "c3a9")},
        {"NonAsciiSize60000", QString(30000, QChar(0xE9)),
         bytesOf("07 fe 60ea") + repeatedText(30000, "c3a9")},
        {"NonAsciiSize90000", QString(30000, QChar(0x20AC)),
         bytesOf("07 ff 905f0100") + repeatedText(30000, "e282ac")},
        {"ByteList", QByteArray::fromHex("010203"), bytesOf("08 03 010203")},
        {"EmptyByteList", QByteArray(), bytesOf("08 00")},
        {"ByteListSize65536", repeated(65536, '\x7f'),
         bytesOf("08 ff 00000100") + repeated(65536, '\x7f')},
        {"EmptyList", EncodableList{}, bytesOf("0c 00")},
        {"MixedList", EncodableList{1, text("a"), {}}, bytesOf("0c 03 03 01000000 07 01 61 00")},
        {"ListSize254", EncodableList(254), bytesOf("0c fe fe00") + repeated(254, '\0')},
        {"ListOfIntegersIsNotAByteList", EncodableList{1, 2},
         bytesOf("0c 02 03 01000000 03 02000000")},
        {"DoubleInListPaddedFromMessageStart", EncodableList{2.0},
         bytesOf("0c 01 06 0000000000 0000000000000040")},
        {"DoubleAlreadyAlignedNoPadding", EncodableList{text("abc"), 2.0},
         bytesOf("0c 02 07 03 616263 06 0000000000000040")},
        {"TwoDoublesInList", EncodableList{1.0, 1.0},
         bytesOf("0c 02 06 0000000000 000000000000f03f 06 00000000000000 000000000000f03f")},
        {"DoubleInMap", EncodableMap{{text("d"), 0.25}},
         bytesOf("0d 01 07 01 64 06 0000 000000000000d03f")},
        {"EmptyMap", EncodableMap{}, bytesOf("0d 00")},
        {"MapWithNonStringKeys", EncodableMap{{1, true}, {EncodableValue(), false}},
         bytesOf("0d 02 03 01000000 01 00 02")},
        {"MapKeepsInsertionOrder", EncodableMap{{text("b"), 1}, {text("a"), 2}},
         bytesOf("0d 02 07 01 62 03 01000000 07 01 61 03 02000000")},
        {"NestedArguments", EncodableMap{{text("paths"), EncodableList{text("/a"), text("/b")}}},
         bytesOf("0d 01 07 05 7061746873 0c 02 07 02 2f61 07 02 2f62")},
        {"ProbeReplyMixesMapAndNull",
         EncodableList{EncodableMap{{text("duration"), 83456}}, EncodableValue()},
         bytesOf("0c 02 0d 01 07 08 6475726174696f6e 03 00460100 00")},
        {"ThumbnailBytesOrNull", EncodableList{QByteArray::fromHex("ffd8"), EncodableValue()},
         bytesOf("0c 02 08 02 ffd8 00")},
    };
}

INSTANTIATE_TEST_SUITE_P(Values, GoldenBytes, testing::ValuesIn(goldenCases()),
                         engine_test::caseName<GoldenCase>);

// ---- The integer rule: whatever alternative holds it, an integer goes out as int32 if it fits
// ----

struct IntegerCase {
    // Shown in test listings instead of the bytes of the case.
    friend void PrintTo(const IntegerCase& c, std::ostream* out) { *out << c.name; }
    std::string name;
    EncodableValue value;
    QByteArray bytes;
};

class IntegerRule : public testing::TestWithParam<IntegerCase> {};

// Checks encoding alone. Decoding gives Int32 for the small values here, so the alternative that
// held them is not restored.
TEST_P(IntegerRule, EncodesTheNarrowestTag) {
    EXPECT_EQ(hexOf(StandardCodec::encode(GetParam().value)), hexOf(GetParam().bytes));
}

// The limits of int32 themselves still take the short form. 4000000000 is above 2147483647, so it
// goes out as tag 04 with eight bytes and must not wrap to a negative int32. A bool keeps its own
// tag 01 and is not written as the number 1.
INSTANTIATE_TEST_SUITE_P(
    Integers, IntegerRule,
    testing::Values(
        IntegerCase{"SmallInt64", std::int64_t{5}, bytesOf("03 05000000")},
        IntegerCase{"Int64AtInt32Max", std::int64_t{2147483647}, bytesOf("03 ffffff7f")},
        IntegerCase{"Int64AtInt32Min", std::int64_t{-2147483648LL}, bytesOf("03 00000080")},
        IntegerCase{"QtLongLong", qint64{7}, bytesOf("03 07000000")},
        IntegerCase{"UnsignedAboveInt32", 4000000000U, bytesOf("04 00286bee00000000")},
        IntegerCase{"BoolIsNoInteger", true, bytesOf("01")}),
    engine_test::caseName<IntegerCase>);

// Tests the last value that fits and the first that doesn't, at each end of the int32 range.
TEST(IntegerRule, IntegerFactoryPicksInt32WhenItFits) {
    EXPECT_EQ(EncodableValue::integer(2147483647).type(), EncodableValue::Type::Int32);
    EXPECT_EQ(EncodableValue::integer(2147483648LL).type(), EncodableValue::Type::Int64);
    EXPECT_EQ(EncodableValue::integer(-2147483648LL).type(), EncodableValue::Type::Int32);
    EXPECT_EQ(EncodableValue::integer(-2147483649LL).type(), EncodableValue::Type::Int64);
}

// The encoder would write 5 as 03 05000000, but the decoder also accepts the wide form and keeps
// its kind. Encoding the result again would give other bytes, so this can't be a round-trip case.
TEST(IntegerRule, NonCanonicalInt64IsReadAsAnInteger) {
    const EncodableValue decoded = StandardCodec::decode(bytesOf("04 0500000000000000"));
    EXPECT_EQ(decoded.type(), EncodableValue::Type::Int64);
    EXPECT_EQ(decoded.asInteger(), 5);
}

// ---- Round trips: decode(encode(v)) == v, keeping each kind ----

struct RoundTripCase {
    // Shown in test listings instead of the bytes of the case.
    friend void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }
    std::string name;
    EncodableValue value;
};

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, DecodesBackToTheValue) {
    const QByteArray bytes = StandardCodec::encode(GetParam().value);
    const EncodableValue decoded = StandardCodec::decode(bytes);
    EXPECT_EQ(decoded, GetParam().value);
    // Covers the outermost kind only. Integers further in may change kind, as the numbers in
    // ProbeReply do.
    EXPECT_EQ(decoded.type(), GetParam().value.type());
    // Encoding the decoded value once more must give the same bytes, which catches differences
    // that equality might let through.
    EXPECT_EQ(hexOf(StandardCodec::encode(decoded)), hexOf(bytes));
}

std::vector<RoundTripCase> roundTripCases() {
    // With 300 entries the count no longer fits the one-byte size form.
    EncodableMap manyKeys;
    for (int i = 0; i < 300; ++i) {
        // The values are computed as 64-bit numbers, but the largest, 299 * 1000003 = 299000897,
        // fits int32, so all of them go out in the short form.
        manyKeys.insert(QStringLiteral("key%1").arg(i), i * 1000003LL);
    }
    // Keys can be of any kind, including lists and maps. The last entry has a null value, which
    // must come back as an entry and not as a missing key.
    EncodableMap oddKeys;
    oddKeys.insert(EncodableList{1, text("x")}, text("list key"));
    oddKeys.insert(EncodableMap{{text("k"), 1}}, text("map key"));
    oddKeys.insert(2.5, text("double key"));
    oddKeys.insert(QByteArray("\x01\x02", 2), text("bytes key"));
    oddKeys.insert(true, EncodableValue());
    // The numbers are held as Int64 but small enough for int32, so they come back as Int32. The
    // case passes only because equality compares integers by number, whatever their width.
    EncodableMap probeEntry{{text("duration"), std::int64_t{83456}},
                            {text("width"), std::int64_t{1920}},
                            {text("height"), std::int64_t{1080}},
                            {text("title"), text("T\xc3\xaetle")}};
    // The byte order mark must survive as part of the text. Its literal is split in two because
    // the "a" of "after" is a hex digit and would otherwise be read into the escape before it.
    // LargeByteList has 1048576 bytes and so needs the four-byte size, and 64 levels is the
    // deepest nesting the decoder accepts.
    return {
        {"Null", {}},
        {"True", true},
        {"False", false},
        {"Int32", -123456},
        {"Int64", EncodableValue::integer(-(1LL << 40))},
        {"DoubleTiny", std::numeric_limits<double>::denorm_min()},
        {"DoubleInfinity", std::numeric_limits<double>::infinity()},
        {"DoubleMinusInfinity", -std::numeric_limits<double>::infinity()},
        {"SurrogatePairs", text("\xf0\x9f\x8e\xac film \xf0\x9f\x8e\xb5")},
        {"LeadingByteOrderMark", text("\xef\xbb\xbf"
                                      "after")},
        {"EmbeddedNul", EncodableValue(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))},
        {"LargeByteList", QByteArray(1 << 20, '\xab')},
        {"ListOfAllKinds", EncodableList{{},
                                         true,
                                         1,
                                         EncodableValue::integer(1LL << 33),
                                         0.1,
                                         text("s"),
                                         QByteArray("b"),
                                         EncodableList{},
                                         EncodableMap{}}},
        {"ManyKeys", manyKeys},
        {"NonStringKeys", oddKeys},
        {"ProbeReply", EncodableList{probeEntry, EncodableValue(), probeEntry}},
        {"Nested64Deep", nestedLists(64)},
    };
}

INSTANTIATE_TEST_SUITE_P(Values, RoundTrip, testing::ValuesIn(roundTripCases()),
                         engine_test::caseName<RoundTripCase>);

// Kept apart from the table because NaN is unequal even to itself. Comparing the memory of the two
// doubles shows that the bits are unchanged.
TEST(RoundTrip, NanKeepsItsBits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::optional<double> decoded =
        StandardCodec::decode(StandardCodec::encode(nan)).asDouble();
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(std::memcmp(&*decoded, &nan, sizeof nan), 0);
}

// ---- Malformed input: always DecodeError ----

struct MalformedCase {
    // Shown in test listings instead of the bytes of the case.
    friend void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }
    std::string name;
    QByteArray bytes;
};

class MalformedValue : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedValue, IsADecodeError) {
    // The exact type matters: another exception, or a value returned from bad bytes, fails the
    // case.
    EXPECT_THROW(StandardCodec::decode(GetParam().bytes), DecodeError);
}

std::vector<MalformedCase> malformedValueCases() {
    // Opens 100000 lists in 200000 bytes, far beyond the limit of 64. The decoder has to stop at
    // the limit, since going one call deeper for each level could use up the stack.
    QByteArray hostileDepth;
    for (int i = 0; i < 100000; ++i) {
        hostileDepth += bytesOf("0c 01");
    }
    // Each "0d 01 00" opens a map of one entry with a null key, whose value is the next map. The
    // 64 of them and the empty map at the end make 65 levels, one too many.
    QByteArray mapDepth65;
    for (int i = 0; i < 64; ++i) {
        mapDepth65 += bytesOf("0d 01 00");
    }
    mapDepth65 += bytesOf("0d 00");
    // Sizes and counts must be checked against the bytes that are left. HugeListCount announces
    // 2147483647 elements with one byte remaining, though an element takes at least one byte.
    // MapCountBeyondInput announces two entries, which need four values, and three follow.
    // TruncatedDoublePadding ends inside the seven zeros due after its tag. The Trailing cases
    // hold a complete value with a byte left over, which is an error too.
    return {
        {"Empty", QByteArray()},
        {"UnknownTag5", bytesOf("05")},
        {"UnknownTag9", bytesOf("09 00")},
        {"UnknownTag14", bytesOf("0e")},
        {"UnknownTagFF", bytesOf("ff")},
        {"UnknownTagInsideList", bytesOf("0c 01 0b")},
        {"TruncatedInt32", bytesOf("03 0000")},
        {"TruncatedInt64", bytesOf("04 00000000000000")},
        {"TruncatedDoublePadding", bytesOf("06 0000")},
        {"TruncatedDouble", bytesOf("06 00000000000000 00000000")},
        {"TruncatedString", bytesOf("07 05 6161")},
        {"MissingSize", bytesOf("07")},
        {"TruncatedSize16", bytesOf("07 fe 01")},
        {"TruncatedSize32", bytesOf("08 ff 010000")},
        {"StringSizeBeyondInput", bytesOf("07 ff ffffffff 61")},
        {"ByteListSizeBeyondInput", bytesOf("08 fe ffff 00")},
        {"ListCountBeyondInput", bytesOf("0c 05 00 00")},
        {"HugeListCount", bytesOf("0c ff ffffff7f 00")},
        {"MapCountBeyondInput", bytesOf("0d 02 00 00 00")},
        {"HugeMapCount", bytesOf("0d ff ffffffff")},
        {"MapMissingValue", bytesOf("0d 01 00")},
        {"TrailingByte", bytesOf("00 00")},
        {"TrailingAfterList", bytesOf("0c 00 01")},
        {"ListDepth65", nestedListBytes(65)},
        {"MapDepth65", mapDepth65},
        {"HostileDepth", hostileDepth},
    };
}

INSTANTIATE_TEST_SUITE_P(Bytes, MalformedValue, testing::ValuesIn(malformedValueCases()),
                         engine_test::caseName<MalformedCase>);

// Together with ListDepth65 and MapDepth65 this fixes the limit: 64 levels are accepted and 65 are
// not.
TEST(Nesting, SixtyFourLevelsDecode) {
    EXPECT_EQ(StandardCodec::decode(nestedListBytes(64)), nestedLists(64));
}

// A fixture of its own, so that the same kind of row can be run against a different decoder.
class MalformedMethodCall : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedMethodCall, IsADecodeError) {
    EXPECT_THROW(StandardCodec::decodeMethodCall(GetParam().bytes), DecodeError);
}

// A call is a string for the name and then at most one value. In TruncatedArguments the name "a"
// is whole but the map after it lacks its one entry. A name with nothing behind it is not listed,
// because that is valid and means null arguments.
INSTANTIATE_TEST_SUITE_P(
    Bytes, MalformedMethodCall,
    testing::Values(MalformedCase{"Empty", QByteArray()},
                    MalformedCase{"NameNotAString", bytesOf("03 01000000 00")},
                    MalformedCase{"NameNull", bytesOf("00 00")},
                    MalformedCase{"TruncatedName", bytesOf("07 04 6162")},
                    MalformedCase{"TruncatedArguments", bytesOf("07 01 61 0d 01")},
                    MalformedCase{"TwoArgumentValues", bytesOf("07 01 61 00 00")}),
    engine_test::caseName<MalformedCase>);

class MalformedReply : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedReply, IsADecodeError) {
    EXPECT_THROW(StandardCodec::decodeReply(GetParam().bytes), DecodeError);
}

// The first byte is 00 for success, followed by one value, or 01 for an error, followed by code,
// message and details. The code must be a string, while the message may be a string or null.
// Details can't be left out, unlike the arguments of a call. Empty input is not listed, because it
// is a valid reply that means not implemented.
INSTANTIATE_TEST_SUITE_P(
    Bytes, MalformedReply,
    testing::Values(MalformedCase{"UnknownEnvelope", bytesOf("02 00")},
                    MalformedCase{"SuccessWithoutValue", bytesOf("00")},
                    MalformedCase{"SuccessTrailing", bytesOf("00 00 00")},
                    MalformedCase{"ErrorWithoutParts", bytesOf("01")},
                    MalformedCase{"ErrorCodeNotAString", bytesOf("01 03 01000000 00 00")},
                    MalformedCase{"ErrorCodeNull", bytesOf("01 00 00 00")},
                    MalformedCase{"ErrorMessageNotAString", bytesOf("01 07 01 65 01 00")},
                    MalformedCase{"ErrorWithoutDetails", bytesOf("01 07 01 65 00")},
                    MalformedCase{"ErrorTrailing", bytesOf("01 07 01 65 00 00 00")}),
    engine_test::caseName<MalformedCase>);

// ---- Strings decode leniently: invalid UTF-8 becomes U+FFFD, the valid rest stays ----

struct Utf8Case {
    // Shown in test listings instead of the bytes of the case.
    friend void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }
    std::string name;
    // Just the payload. The test puts the string tag and the size in front of it.
    QByteArray utf8;
    QString expected;
};

class LenientUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(LenientUtf8, InvalidSequencesBecomeReplacementCharacters) {
    QByteArray message = bytesOf("07");
    // Writes the size as a single byte, which is right for payloads of up to 253 bytes. A longer
    // case would need the fe form.
    message += static_cast<char>(GetParam().utf8.size());
    message += GetParam().utf8;
    const EncodableValue decoded = StandardCodec::decode(message);
    // asString gives null when the value is no string, so the test must stop here before the
    // pointer is used.
    ASSERT_NE(decoded.asString(), nullptr);
    EXPECT_EQ(decoded.asString()->toStdU16String(), GetParam().expected.toStdU16String());
}

const QChar kReplacement(0xFFFD);

// The bytes e2 82 begin a three-byte sequence whose last byte is absent, so two replacements are
// expected. In TruncatedBeforeAscii the letter after them must not be swallowed. In
// ValidAfterInvalid, fe costs one replacement, and the decoder picks up again at c3 a9.
INSTANTIATE_TEST_SUITE_P(
    Sequences, LenientUtf8,
    testing::Values(
        Utf8Case{"StrayContinuationByte", bytesOf("61 80 62"),
                 QStringLiteral("a") + kReplacement + QStringLiteral("b")},
        Utf8Case{"InvalidByteFF", bytesOf("ff 61"), QString(kReplacement) + QStringLiteral("a")},
        // A truncated sequence gives one replacement per byte (Qt's decoder).
        Utf8Case{"TruncatedAtEnd", bytesOf("61 e2 82"),
                 QStringLiteral("a") + kReplacement + kReplacement},
        Utf8Case{"TruncatedBeforeAscii", bytesOf("e2 82 61"),
                 QString(kReplacement) + kReplacement + QStringLiteral("a")},
        Utf8Case{"ValidAfterInvalid", bytesOf("fe c3 a9"), QString(kReplacement) + QChar(0xE9)}),
    engine_test::caseName<Utf8Case>);

TEST(LenientUtf8Encodings, OverlongAndSurrogateFormsNeverDecodeToTheirCodePoint) {
    // The first two are overlong spellings of "/", the third is the surrogate U+D800, and the last
    // lies just above U+10FFFF. None of them is valid UTF-8, even though a simple bit-by-bit
    // decoder would get a number out of each.
    for (const char* hex : {"c0 af", "e0 80 af", "ed a0 80", "f4 90 80 80"}) {
        const QByteArray bad = bytesOf(hex);
        QByteArray message = bytesOf("07");
        message += static_cast<char>(bad.size());
        message += bad;
        const QString decoded = *StandardCodec::decode(message).asString();
        // Asks for at least one replacement and leaves their number open.
        EXPECT_TRUE(decoded.contains(kReplacement)) << hex;
        EXPECT_FALSE(decoded.contains(QChar(u'/'))) << hex;
        for (QChar c : decoded) {
            EXPECT_FALSE(c.isSurrogate()) << hex;
        }
    }
}

// A QString can hold half of a surrogate pair, but UTF-8 has no valid form for it. The encoder
// replaces it, so such text does not round-trip exactly.
TEST(Utf8Encoding, LoneSurrogateGoesOutAsReplacementCharacter) {
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    const EncodableValue decoded = StandardCodec::decode(StandardCodec::encode(lone));
    ASSERT_NE(decoded.asString(), nullptr);
    EXPECT_EQ(decoded.asString()->toStdU16String(),
              (QStringLiteral("a") + kReplacement + QStringLiteral("b")).toStdU16String());
}

// ---- Method calls ----

TEST(MethodCallEnvelope, GoldenBytesOfACallWithArguments) {
    // A call has no envelope byte: the name comes first as an ordinary encoded string, and the
    // arguments follow as a second value.
    const MethodCall call{QStringLiteral("reveal"), EncodableMap{{text("path"), text("/a")}}};
    EXPECT_EQ(hexOf(StandardCodec::encodeMethodCall(call)),
              hexOf(bytesOf("07 06 72657665616c 0d 01 07 04 70617468 07 02 2f61")));
}

TEST(MethodCallEnvelope, DoubleArgumentIsAlignedFromTheStartOfTheCall) {
    const MethodCall call{QStringLiteral("x"), 0.5};
    // The name and the tag fill four bytes, 07 01 78 06, so four zeros lead to offset 8. Encoding
    // the arguments on their own and appending them would give seven zeros and break the
    // alignment.
    const QByteArray bytes = bytesOf("07 01 78 06 00000000 000000000000e03f");
    EXPECT_EQ(hexOf(StandardCodec::encodeMethodCall(call)), hexOf(bytes));
    const MethodCall decoded = StandardCodec::decodeMethodCall(bytes);
    EXPECT_EQ(decoded.arguments, EncodableValue(0.5));
}

// Null arguments are written out as a final 00, although the decoder would accept a call without
// it.
TEST(MethodCallEnvelope, CallWithoutArgumentsEncodesNull) {
    EXPECT_EQ(hexOf(StandardCodec::encodeMethodCall({QStringLiteral("isFullscreen"), {}})),
              hexOf(bytesOf("07 0c 697346756c6c73637265656e 00")));
}

// The reading side is more lenient than the writing side: a call that ends after its name gets
// null arguments and is no error.
TEST(MethodCallEnvelope, AbsentArgumentsDecodeAsNull) {
    const MethodCall call = StandardCodec::decodeMethodCall(bytesOf("07 02 6f6b"));
    EXPECT_EQ(call.method, QStringLiteral("ok"));
    EXPECT_TRUE(call.arguments.isNull());
}

TEST(MethodCallEnvelope, NameAndArgumentsRoundTrip) {
    const MethodCall call{QStringLiteral("probe"),
                          EncodableMap{{text("paths"), EncodableList{text("/v/a.mkv"), 5}}}};
    const MethodCall decoded =
        StandardCodec::decodeMethodCall(StandardCodec::encodeMethodCall(call));
    EXPECT_EQ(decoded.method, call.method);
    EXPECT_EQ(decoded.arguments, call.arguments);
}

// ---- Reply envelopes ----

TEST(ReplyEnvelope, SuccessNullDiffersFromNotImplemented) {
    // A null result takes two bytes, the envelope and the null tag, while not implemented is an
    // empty message. The decoder tells the two apart by that alone, so a success must never be
    // encoded as nothing.
    EXPECT_EQ(hexOf(StandardCodec::encodeSuccess({})), hexOf(bytesOf("00 00")));
    EXPECT_TRUE(StandardCodec::encodeNotImplemented().isEmpty());

    const MethodReply success = StandardCodec::decodeReply(bytesOf("00 00"));
    EXPECT_EQ(success.kind, MethodReply::Kind::Success);
    EXPECT_TRUE(success.value.isNull());
    EXPECT_EQ(StandardCodec::decodeReply(QByteArray()).kind, MethodReply::Kind::NotImplemented);
}

TEST(ReplyEnvelope, SuccessDoubleIsAlignedAfterTheEnvelopeByte) {
    // The envelope byte counts for the alignment: 00 06 takes two bytes, so six zeros lead to
    // offset 8.
    const QByteArray bytes = bytesOf("00 06 000000000000 000000000000f03f");
    EXPECT_EQ(hexOf(StandardCodec::encodeSuccess(1.0)), hexOf(bytes));
    EXPECT_EQ(StandardCodec::decodeReply(bytes).value, EncodableValue(1.0));
}

TEST(ReplyEnvelope, ErrorWithNullMessage) {
    // Message and details are written as null when they are left out, so an error always has its
    // three parts.
    const QByteArray bytes = bytesOf("01 07 03 626164 00 00");
    EXPECT_EQ(hexOf(StandardCodec::encodeError(QStringLiteral("bad"))), hexOf(bytes));
    const MethodReply reply = StandardCodec::decodeReply(bytes);
    EXPECT_EQ(reply.kind, MethodReply::Kind::Error);
    EXPECT_EQ(reply.errorCode, QStringLiteral("bad"));
    EXPECT_FALSE(reply.errorMessage.has_value());
    EXPECT_TRUE(reply.errorDetails.isNull());
}

TEST(ReplyEnvelope, ErrorWithMessageAndDetails) {
    // After the envelope byte come the code "bad", the message "oops" and the number 7 in its
    // int32 form.
    const QByteArray bytes = bytesOf("01 07 03 626164 07 04 6f6f7073 03 07000000");
    EXPECT_EQ(hexOf(StandardCodec::encodeError(QStringLiteral("bad"), QStringLiteral("oops"), 7)),
              hexOf(bytes));
    const MethodReply reply = StandardCodec::decodeReply(bytes);
    EXPECT_EQ(reply.errorMessage, QStringLiteral("oops"));
    EXPECT_EQ(reply.errorDetails, EncodableValue(7));
}

// The optional holds a QString here, even though that string is empty, so it must go out as 07 00
// and not as null. The encoder therefore has to ask whether there is a message, not whether it has
// any text.
TEST(ReplyEnvelope, ErrorWithEmptyMessageIsNotNull) {
    const MethodReply reply =
        StandardCodec::decodeReply(StandardCodec::encodeError(QStringLiteral("e"), QString()));
    ASSERT_TRUE(reply.errorMessage.has_value());
    EXPECT_TRUE(reply.errorMessage->isEmpty());
}

} // namespace
