/*
 * Checks the message that carries command-line paths from one process to another, from text to
 * bytes and back. buildForwardPayload writes each argument as little-endian UTF-16 closed by a
 * NUL, and parseForwardPayload splits such bytes into paths again. encodeForwardFrame puts a
 * header with a tag and a size before the payload, and ForwardFrameDecoder takes the frame in
 * pieces of arbitrary length until it is complete or refused.
 */
#include "host/platform/forward_frame.h"
#include "host/platform/forward_payload.h"
#include "host/platform/instance_protocol.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Writes the low byte of each unit first whatever the machine's byte order, so 0xD83C becomes the
// bytes 3C D8.
QByteArray units(std::initializer_list<char16_t> codeUnits) {
    QByteArray bytes;
    for (const char16_t unit : codeUnits) {
        bytes.append(char(unit & 0xff));
        bytes.append(char(unit >> 8));
    }
    return bytes;
}

TEST(BuildForwardPayload, EachArgumentEndsInOneNulAndAnEmptyOneIsOnlyItsNul) {
    const QByteArray payload = buildForwardPayload({QStringLiteral("a.mkv"), QString()});
    EXPECT_EQ(payload, units({u'a', u'.', u'm', u'k', u'v', 0, 0}));
    // Five letters, their NUL and the NUL of the empty argument are 7 units of 2 bytes, which
    // makes 14.
    EXPECT_EQ(payload.size(), 14);
}

TEST(BuildForwardPayload, NoArgumentsGiveNoPayload) {
    EXPECT_TRUE(buildForwardPayload({}).isEmpty());
}

struct ParseCase {
    const char* name;
    QByteArray payload;
    QStringList paths;
    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const ParseCase& value, std::ostream* out) { *out << value.name; }
};

class ParseForwardPayload : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseForwardPayload, GivesThePaths) {
    EXPECT_EQ(parseForwardPayload(GetParam().payload), GetParam().paths);
}

// Parsing is not an exact inverse of building: empty arguments vanish, text after the last NUL is
// dropped, an odd last byte is ignored and a lone surrogate becomes U+FFFD. For example, the units
// a, NUL, b give only "a", because b was never terminated.
const ParseCase kParseCases[] = {
    {"PathAndEmptyArgument",
     units({u'a', u'.', u'm', u'k', u'v', 0, 0}),
     {QStringLiteral("a.mkv")}},
    {"UnterminatedTailDropped", units({u'a', 0, u'b'}), {QStringLiteral("a")}},
    {"OnlyNulsGiveNothing", units({0, 0, 0}), {}},
    {"EmptyPayload", QByteArray(), {}},
    {"OddLastByteIgnored", units({u'a', 0}) + QByteArray(1, 'x'), {QStringLiteral("a")}},
    {"SingleByte", QByteArray(1, 'x'), {}},
    {"DashArgumentsKept",
     units({u'-', u'-', u'x', 0, u'f', 0}),
     {QStringLiteral("--x"), QStringLiteral("f")}},
    {"UnpairedSurrogateReplaced", units({0xD800, u'b', 0}), {QStringLiteral("\uFFFDb")}},
    {"LoneLowSurrogateReplaced", units({u'a', 0xDC00, 0}), {QStringLiteral("a\uFFFD")}},
    {"SurrogatePairKept", units({0xD83C, 0xDFB5, 0}), {QString::fromUtf8("\xF0\x9F\x8E\xB5")}},
    {"RoundTripOfNonAscii",
     buildForwardPayload({QStringLiteral("/m\u00fcsic/\u6771.mp3")}),
     {QStringLiteral("/m\u00fcsic/\u6771.mp3")}},
};
INSTANTIATE_TEST_SUITE_P(Cases, ParseForwardPayload, ::testing::ValuesIn(kParseCases),
                         testing_support::CaseName{});

TEST(ForwardFrameDecoder, ReadsAFrameFedOneByteAtATime) {
    const QByteArray payload = buildForwardPayload({QStringLiteral("/x.mkv")});
    const QByteArray frame = encodeForwardFrame(instance_protocol::kForwardTag, payload);
    ForwardFrameDecoder decoder(instance_protocol::kMaxPayloadBytes);
    // Stops one byte short of the end, so each byte before the last must answer NeedMore and only
    // the last one may complete the frame.
    for (qsizetype i = 0; i + 1 < frame.size(); ++i) {
        ASSERT_EQ(decoder.feed(frame.mid(i, 1)), ForwardFrameDecoder::Status::NeedMore) << i;
    }
    EXPECT_EQ(decoder.feed(frame.right(1)), ForwardFrameDecoder::Status::Complete);
    EXPECT_EQ(decoder.tag(), instance_protocol::kForwardTag);
    EXPECT_EQ(decoder.payload(), payload);
}

TEST(ForwardFrameDecoder, AnEmptyPayloadCompletesWithTheHeader) {
    ForwardFrameDecoder decoder(instance_protocol::kMaxPayloadBytes);
    // With a size of zero there is nothing to wait for, so the decoder must not ask for more after
    // the header.
    EXPECT_EQ(decoder.feed(encodeForwardFrame(7, {})), ForwardFrameDecoder::Status::Complete);
    EXPECT_EQ(decoder.tag(), 7u);
    EXPECT_TRUE(decoder.payload().isEmpty());
}

TEST(ForwardFrameDecoder, RefusesAnAnnouncedSizeOverTheLimitBeforeReadingIt) {
    // Encoding an empty payload yields a bare header, whose bytes 4 to 7 hold the announced size.
    QByteArray header = encodeForwardFrame(instance_protocol::kForwardTag, {});
    header[4] = header[5] = header[6] = header[7] = char(0xff); // 4 GiB announced
    ForwardFrameDecoder decoder(instance_protocol::kMaxPayloadBytes);
    EXPECT_EQ(decoder.feed(header), ForwardFrameDecoder::Status::Refused);
    // A capacity of zero shows that no buffer was reserved for the announced size; checking only
    // after allocating would fail here.
    EXPECT_EQ(decoder.payload().capacity(), 0);
}

TEST(ForwardFrameDecoder, IgnoresBytesAfterTheFrame) {
    const QByteArray frame = encodeForwardFrame(1, "ab");
    ForwardFrameDecoder decoder(16);
    EXPECT_EQ(decoder.feed(frame + "garbage"), ForwardFrameDecoder::Status::Complete);
    EXPECT_EQ(decoder.payload(), QByteArray("ab"));
}

} // namespace
