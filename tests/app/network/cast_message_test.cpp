// The Cast v2 frame codec: bytes written, bodies that cannot be used, and the splitting of a
// byte stream into frames, including the cap on a frame's length.

#include "app/network/cast_frame_decoder.h"
#include "app/network/cast_message.h"
#include "app/network/cast_names.h"
#include "cast_printers.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// The size is passed along because a string_view need not end in a zero byte.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

CastMessage ping() {
    return {qs(CastNames::senderId), qs(CastNames::receiverId), qs(CastNames::heartbeatNs),
            Json{{"type", "PING"}}};
}

// A message whose payload text is exactly size bytes: {"k":"xxx..."}.
CastMessage withPayloadText(qsizetype size) {
    // The text around the x's, {"k":""}, takes 8 bytes, so size must be at least 8; a smaller one
    // would turn negative and wrap to a huge size_t.
    return {QStringLiteral("s"), QStringLiteral("d"), QStringLiteral("n"),
            Json{{"k", std::string(size_t(size - 8), 'x')}}};
}

// Frames a hand-made body, including ones encode() would not write. The length goes first as four
// big-endian bytes: 9 bytes of body give 00 00 00 09.
QByteArray frameOf(const QByteArray& body) {
    const auto length = quint32(body.size());
    const char prefix[] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
    return QByteArray(prefix, 4) + body;
}

TEST(CastMessageEncoding, WritesTheSixFieldsInOrder) {
    // The pieces holding zero bytes carry an explicit size, since a plain literal would end at the
    // first zero. The prefix 0x54 is 84, the body alone: 2 + 10 + 12 + 41 + 2 + 17.
    const QByteArray expected = QByteArray("\x00\x00\x00\x54", 4) + QByteArray("\x08\x00", 2) +
                                "\x12\x08sender-0" + "\x1a\x0areceiver-0" +
                                "\x22\x27urn:x-cast:com.google.cast.tp.heartbeat" +
                                QByteArray("\x28\x00", 2) + "\x32\x0f{\"type\":\"PING\"}";
    EXPECT_EQ(ping().encode(), expected);
}

TEST(CastMessageEncoding, WritesA300BytePayloadLengthAsTwoVarintBytes) {
    const QByteArray frame = withPayloadText(300).encode();
    // 300 is 2 * 128 + 44, and a varint puts the low seven bits first: 44 with the continuation
    // bit is 0xac, then 0x02.
    const qsizetype at = frame.indexOf("\x32\xac\x02{\"k\"");
    ASSERT_GE(at, 0) << frame.toHex().toStdString();
    // The 3 is the tag and the two length bytes; the payload is the last field, so the rest of the
    // frame is its text.
    EXPECT_EQ(frame.size() - at - 3, 300);
}

TEST(CastMessageEncoding, PrefixesA1000ByteBodyWithItsBigEndianLength) {
    // Fixed fields take 2 + 3 + 3 + 3 + 2 + 1 + 2 (a two-byte varint) bytes of the body.
    const QByteArray frame = withPayloadText(1000 - 16).encode();
    ASSERT_EQ(frame.size(), 1004);
    EXPECT_EQ(frame.left(4), QByteArray("\x00\x00\x03\xe8", 4));
}

TEST(CastMessageEncoding, DecodesBackKeepingKeyOrderAndNumberKinds) {
    const CastMessage message{QStringLiteral("sender-0"), QStringLiteral("transport-\u00e9"),
                              qs(CastNames::mediaNs),
                              Json{{"type", "LOAD"},
                                   {"requestId", 2},
                                   {"currentTime", 90.25},
                                   {"whole", 5.0},
                                   {"title", "Caf\u00e9 \xf0\x9f\x8e\xac"}}};
    // decode() takes a body without the four-byte length prefix.
    const auto decoded = CastMessage::decode(message.encode().mid(4));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, message);
    EXPECT_EQ(decoded->payload.dump(),
              R"({"type":"LOAD","requestId":2,"currentTime":90.25,"whole":5.0,"title":"Café 🎬"})");
    // Json compares 5 and 5.0 as equal, so the kinds of number need checks of their own.
    EXPECT_TRUE(decoded->payload["requestId"].is_number_integer());
    EXPECT_FALSE(decoded->payload["whole"].is_number_integer());
}

TEST(CastMessageEncoding, ReplacesInvalidUtf8InPayloadStrings) {
    const CastMessage message{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                              Json{{"title", std::string("bad \xff byte")}}};
    const auto decoded = CastMessage::decode(message.encode().mid(4));
    ASSERT_TRUE(decoded);
    // The one bad byte becomes U+FFFD, three bytes in UTF-8, and the text around it is kept. By
    // default nlohmann's dump() throws on such a string.
    EXPECT_EQ(decoded->payload["title"], "bad \xef\xbf\xbd byte");
}

struct BodyCase {
    const char* name;
    QByteArray body;
    bool usable;
};

// googletest finds this by argument-dependent lookup and prints the row's name in a failure, not
// the bytes of the struct.
void PrintTo(const BodyCase& row, std::ostream* out) {
    *out << row.name;
}

// Tag 0x32 is field 6 with wire type 2 (length-delimited), then the length 2 and an empty object.
// It is enough for a usable body, so rows can add one oddity to it.
const QByteArray kPayload = QByteArray("\x32\x02{}", 4);

// A tag is the field number times 8 plus the wire type: 0x3d is field 7 with type 5, 0x39 field 7
// with type 1, 0x50 field 10 with type 0. Ten varint bytes of seven bits cover 64 bits, so an
// eleventh is refused. HugeLength claims 0xffffffff bytes.
const BodyCase kBodies[] = {
    {"OnlyAPayload", kPayload, true},
    {"UnknownVarintAndTextFieldsAreSkipped",
     QByteArray("\x08\x96\x01\x50\x01\x5a\x01z", 8) + kPayload, true},
    {"ARepeatedFieldKeepsTheLast", "\x12\x01x\x12\x01y" + kPayload, true},
    {"TenByteVarint", QByteArray("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 11) + kPayload,
     true},
    {"ElevenByteVarint",
     QByteArray("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12) + kPayload, false},
    {"WireType5", kPayload + QByteArray("\x3d\x01\x02\x03\x04", 5), false},
    {"WireType1", kPayload + QByteArray("\x39\x01\x02\x03\x04\x05\x06\x07\x08", 9), false},
    {"CutVarint", QByteArray("\x08\x80", 2), false},
    {"LengthBeyondTheEnd",
     QByteArray("\x12\x05"
                "ab",
                4) +
         kPayload,
     false},
    {"HugeLength", QByteArray("\x12\xff\xff\xff\xff\x0f", 6) + kPayload, false},
    {"BinaryPayloadOnly", QByteArray("\x3a\x03\x01\x02\x03", 5), false},
    {"NoFieldsAtAll", QByteArray(), false},
    {"PayloadIsAList", "\x32\x05[1,2]", false},
    {"PayloadIsAString", "\x32\x03\"s\"", false},
    {"PayloadIsNotJson", "\x32\x04{\"a\"", false},
};

class CastMessageBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(CastMessageBody, IsUsableOnlyWithVarintAndTextFieldsAndAnObjectPayload) {
    EXPECT_EQ(CastMessage::decode(GetParam().body).has_value(), GetParam().usable);
}

INSTANTIATE_TEST_SUITE_P(Cases, CastMessageBody, ::testing::ValuesIn(kBodies),
                         testing_support::CaseName{});

TEST(CastMessageDecoding, AbsentFieldsAreEmptyAndTheLastRepeatWins) {
    // Field 2 comes twice, field 3 not at all, and field 4 holds a byte that is not UTF-8.
    const auto message = CastMessage::decode("\x12\x01x\x12\x01y\x22\x02\xff!" + kPayload);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->sourceId, QStringLiteral("y"));
    EXPECT_EQ(message->destinationId, QString());
    EXPECT_EQ(message->ns, QStringLiteral("\uFFFD!"));
    EXPECT_EQ(message->payload, Json::object());
}

TEST(CastFrameDecoder, SplitsCoalescedFramesAndWaitsForSplitOnes) {
    CastFrameDecoder decoder;
    const QByteArray first = ping().encode();
    const QByteArray second = withPayloadText(40).encode();
    EXPECT_EQ(decoder.add(first + second), (QList<CastMessage>{ping(), withPayloadText(40)}));
    EXPECT_TRUE(decoder.buffer().isEmpty());

    // The cuts fall inside the length prefix, then inside the body; the last piece also brings the
    // next frame's prefix and one body byte, which stay buffered together.
    EXPECT_TRUE(decoder.add(second.left(2)).isEmpty());
    EXPECT_TRUE(decoder.add(second.mid(2, 10)).isEmpty());
    EXPECT_EQ(decoder.add(second.mid(12) + first.left(5)), QList<CastMessage>{withPayloadText(40)});
    EXPECT_EQ(decoder.buffer(), first.left(5));
}

TEST(CastFrameDecoder, SkipsAnUnusableFrameAndReadsTheNext) {
    CastFrameDecoder decoder;
    // Both unusable frames, this one and the empty one after it, have a true length, so the
    // decoder can step over them and stay aligned with the stream.
    const QByteArray bad = frameOf(kPayload + QByteArray("\x3d\x01\x02\x03\x04", 5));
    EXPECT_EQ(decoder.add(bad + frameOf(QByteArray()) + ping().encode()),
              QList<CastMessage>{ping()});
    EXPECT_FALSE(decoder.broken());
}

TEST(CastFrameDecoder, TakesA64KiBBodyAndBreaksOnALongerOne) {
    // A body of exactly 65,536 bytes: its payload varint takes three bytes.
    const CastMessage largest = withPayloadText(CastMessage::maxBodyBytes - 17);
    const QByteArray frame = largest.encode();
    ASSERT_EQ(frame.size(), CastMessage::maxBodyBytes + 4);
    CastFrameDecoder decoder;
    EXPECT_EQ(decoder.add(frame), QList<CastMessage>{largest});

    // The messages before an oversized frame still come out; nothing after it.
    const QByteArray oversized = QByteArray("\x00\x01\x00\x01", 4) + QByteArray(10, 'x');
    EXPECT_EQ(decoder.add(ping().encode() + oversized), QList<CastMessage>{ping()});
    EXPECT_TRUE(decoder.broken());
    EXPECT_TRUE(decoder.buffer().isEmpty());
    // Broken is final: even a good frame is ignored, as the next frame's start is no longer known.
    EXPECT_TRUE(decoder.add(ping().encode()).isEmpty());
}

TEST(CastFrameDecoder, BreaksOnAFourGigabyteLengthWithoutBuffering) {
    CastFrameDecoder decoder;
    // The length has to be read as unsigned; as a signed 32-bit number it would be -1 and slip
    // under the cap.
    EXPECT_TRUE(decoder.add(QByteArray("\xff\xff\xff\xff", 4)).isEmpty());
    EXPECT_TRUE(decoder.broken());
}

} // namespace
