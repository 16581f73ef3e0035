// The local media server's pure parts: Range headers, MIME types, the address facing a receiver,
// request heads and the answers built from them.

#include "app/network/byte_range.h"
#include "app/network/local_media_server.h"
#include "app/network/media_answer.h"
#include "app/network/media_mime_type.h"
#include "app/network/media_request.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Lets gtest print a range as "900-999", both ends included, in failure messages. It must stay
// outside the unnamed namespace below: gtest finds it by argument-dependent lookup, which searches
// the namespace of ByteRange.
void PrintTo(const ByteRange& range, std::ostream* out) {
    *out << range.start << "-" << range.end;
}

namespace {

using testing_support::CaseName;

// ---------------------------------------------------------------------------------------------
// Range headers

struct RangeCase {
    const char* name;
    // No value means the request had no Range header, which is a different case from a header with
    // empty text.
    std::optional<QByteArray> header;
    // Size of the file in bytes; zero and negative sizes are tried too.
    qint64 length;
    // Both ends are included, so the whole of a 1000-byte file is 0 to 999. No value means the
    // header gives no usable range.
    std::optional<ByteRange> range;
};

class Range : public testing::TestWithParam<RangeCase> {};

// Parsing is strict about form and lenient about size. A wrong unit, a sign, an inner blank or a
// second range gives no range, while an end past the file is cut to the last byte.
TEST_P(Range, IsReadAsOneSatisfiableRangeOrNone) {
    EXPECT_EQ(ByteRange::parse(GetParam().header, GetParam().length), GetParam().range);
}

// Twenty nines do not fit in 64 bits. As an end or a suffix length such a number must still count
// as "very large" and be clamped to the file; as a start it lies past any length and gives no
// range.
const QByteArray k20Nines = "99999999999999999999";
const QByteArray k30Digits = "123456789012345678901234567890";

// For 1000 bytes, "bytes=-100" starts at 1000 - 100 = 900, and "bytes=-5000" stops at 0 instead of
// going negative. A start must be below the length, so 999 is accepted and 1000 is not. The
// Latin-1 header is written as two literals because the "b" of "bytes" would otherwise be read as
// another digit of the hex escape. gtest wants generated case names to be unique and made of
// letters, digits and underscores, so new rows should keep to that here and in the tables below.
INSTANTIATE_TEST_SUITE_P(
    Cases, Range,
    testing::Values(
        RangeCase{"open_end_from_zero", "bytes=0-", 1000, ByteRange{0, 999}},
        RangeCase{"end_past_the_length_is_clamped", "bytes=500-2000", 1000, ByteRange{500, 999}},
        RangeCase{"suffix", "bytes=-100", 1000, ByteRange{900, 999}},
        RangeCase{"suffix_longer_than_the_file", "bytes=-5000", 1000, ByteRange{0, 999}},
        RangeCase{"one_byte", "bytes=999-999", 1000, ByteRange{999, 999}},
        RangeCase{"leading_zeros", "bytes=0010-0019", 1000, ByteRange{10, 19}},
        RangeCase{"blanks_around", " \tbytes=0-9 \r", 1000, ByteRange{0, 9}},
        RangeCase{"latin1_no_break_space",
                  "\xa0"
                  "bytes=0-9\x85",
                  1000, ByteRange{0, 9}},
        RangeCase{"end_of_20_nines", "bytes=0-" + k20Nines, 1000, ByteRange{0, 999}},
        RangeCase{"suffix_of_20_nines", "bytes=-" + k20Nines, 1000, ByteRange{0, 999}},
        RangeCase{"start_of_20_digits", "bytes=" + k20Nines + "-", 1000, std::nullopt},
        RangeCase{"start_of_30_digits", "bytes=" + k30Digits + "-" + k30Digits, 1000, std::nullopt},
        RangeCase{"both_huge_on_a_huge_file", "bytes=" + k20Nines + "-", 0x7fffffffffffffff,
                  std::nullopt},
        RangeCase{"no_header", std::nullopt, 1000, std::nullopt},
        RangeCase{"empty_file", "bytes=0-", 0, std::nullopt},
        RangeCase{"negative_length", "bytes=0-", -1, std::nullopt},
        RangeCase{"start_at_the_length", "bytes=1000-", 1000, std::nullopt},
        RangeCase{"start_past_the_length", "bytes=5000-6000", 1000, std::nullopt},
        RangeCase{"reversed", "bytes=5-2", 1000, std::nullopt},
        RangeCase{"no_numbers", "bytes=-", 1000, std::nullopt},
        RangeCase{"empty_suffix", "bytes=-0", 1000, std::nullopt},
        RangeCase{"two_ranges", "bytes=0-1,5-9", 1000, std::nullopt},
        RangeCase{"unit_in_capitals", "BYTES=0-9", 1000, std::nullopt},
        RangeCase{"other_unit", "items=0-9", 1000, std::nullopt},
        RangeCase{"blank_after_the_unit", "bytes= 0-9", 1000, std::nullopt},
        RangeCase{"sign", "bytes=+1-9", 1000, std::nullopt},
        RangeCase{"two_dashes", "bytes=1--9", 1000, std::nullopt},
        RangeCase{"arabic_indic_digits", "bytes=\xd9\xa1-", 1000, std::nullopt},
        RangeCase{"empty", "", 1000, std::nullopt}),
    CaseName{});

// ---------------------------------------------------------------------------------------------
// MIME types

struct MimeCase {
    const char* name;
    // A file path or the path of a URL; only its text is looked at, and no such file has to exist.
    QString path;
    QString type;
};

class MimeType : public testing::TestWithParam<MimeCase> {};

// Only the text after the last dot of the last path segment counts, regardless of case. Whatever
// is unknown or missing falls back to video/mp4, so the function has an answer for each input.
TEST_P(MimeType, FollowsTheLastExtension) {
    EXPECT_EQ(mediaMimeType(GetParam().path), GetParam().type);
}

// "a.mp3.mkv" goes by "mkv", while in "/music.mp3/song" the dot belongs to a folder and the
// fallback applies. Several extensions share a type: opus is served as audio/ogg, and aac as
// audio/mp4.
INSTANTIATE_TEST_SUITE_P(
    Cases, MimeType,
    testing::Values(MimeCase{"mp4", QStringLiteral("/v/a.mp4"), QStringLiteral("video/mp4")},
                    MimeCase{"m4v", QStringLiteral("a.m4v"), QStringLiteral("video/mp4")},
                    MimeCase{"mkv_in_capitals", QStringLiteral("/v/clip.MKV"),
                             QStringLiteral("video/x-matroska")},
                    MimeCase{"webm", QStringLiteral("a.webm"), QStringLiteral("video/webm")},
                    MimeCase{"avi", QStringLiteral("a.avi"), QStringLiteral("video/x-msvideo")},
                    MimeCase{"mov", QStringLiteral("a.mov"), QStringLiteral("video/quicktime")},
                    MimeCase{"ts", QStringLiteral("a.ts"), QStringLiteral("video/mp2t")},
                    MimeCase{"3gp", QStringLiteral("a.3gp"), QStringLiteral("video/3gpp")},
                    MimeCase{"m3u8_url_path", QStringLiteral("/live/index.m3u8"),
                             QStringLiteral("application/vnd.apple.mpegurl")},
                    MimeCase{"mp3", QStringLiteral("a.mp3"), QStringLiteral("audio/mpeg")},
                    MimeCase{"m4a", QStringLiteral("a.m4a"), QStringLiteral("audio/mp4")},
                    MimeCase{"aac", QStringLiteral("a.AAC"), QStringLiteral("audio/mp4")},
                    MimeCase{"flac", QStringLiteral("a.flac"), QStringLiteral("audio/flac")},
                    MimeCase{"ogg", QStringLiteral("a.ogg"), QStringLiteral("audio/ogg")},
                    MimeCase{"opus", QStringLiteral("a.opus"), QStringLiteral("audio/ogg")},
                    MimeCase{"wav", QStringLiteral("a.wav"), QStringLiteral("audio/wav")},
                    MimeCase{"last_dot_wins", QStringLiteral("a.mp3.mkv"),
                             QStringLiteral("video/x-matroska")},
                    MimeCase{"dotted_folder_without_extension", QStringLiteral("/music.mp3/song"),
                             QStringLiteral("video/mp4")},
                    MimeCase{"unknown", QStringLiteral("a.txt"), QStringLiteral("video/mp4")},
                    MimeCase{"none", QStringLiteral("/v/clip"), QStringLiteral("video/mp4")},
                    MimeCase{"trailing_dot", QStringLiteral("clip."), QStringLiteral("video/mp4")},
                    MimeCase{"empty", QString(), QStringLiteral("video/mp4")}),
    CaseName{});

// ---------------------------------------------------------------------------------------------
// The address facing a receiver

struct AddressCase {
    const char* name;
    // The order matters, because the earlier address wins a tie.
    QStringList addresses;
    // The receiver's address, or no value when it is not known. It may also be a host name.
    std::optional<QString> host;
    // Empty when there was no address to choose from.
    QString chosen;
};

class LanAddress : public testing::TestWithParam<AddressCase> {};

// The score of an address is the number of dotted parts, counted from the left, that equal the
// receiver's, up to the first that differs. The highest score wins, on the view that a shared
// prefix means a shared network.
TEST_P(LanAddress, SharesTheMostLeadingPartsWithTheReceiver) {
    EXPECT_EQ(LocalMediaServer::pickLanAddress(GetParam().addresses, GetParam().host),
              GetParam().chosen);
}

// The two have no leading part in common, so a receiver on one network scores zero against the
// other.
const QStringList kTwoNetworks{QStringLiteral("10.0.0.7"), QStringLiteral("192.168.1.5")};

INSTANTIATE_TEST_SUITE_P(
    Cases, LanAddress,
    testing::Values(AddressCase{"no_receiver_host_takes_the_first", kTwoNetworks, std::nullopt,
                                QStringLiteral("10.0.0.7")},
                    AddressCase{"three_parts_beat_none", kTwoNetworks,
                                QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.5")},
                    AddressCase{"nothing_in_common_takes_the_first", kTwoNetworks,
                                QStringLiteral("172.16.0.9"), QStringLiteral("10.0.0.7")},
                    AddressCase{"tie_takes_the_earlier",
                                {QStringLiteral("192.168.2.1"), QStringLiteral("192.168.3.1")},
                                QStringLiteral("192.168.1.20"),
                                QStringLiteral("192.168.2.1")},
                    AddressCase{"count_stops_at_the_first_difference",
                                {QStringLiteral("10.1.2.3"), QStringLiteral("10.9.2.3")},
                                QStringLiteral("10.9.0.1"),
                                QStringLiteral("10.9.2.3")},
                    AddressCase{"host_name_scores_nothing", kTwoNetworks,
                                QStringLiteral("tv.local"), QStringLiteral("10.0.0.7")},
                    AddressCase{"test_network",
                                {QStringLiteral("127.0.0.2")},
                                QStringLiteral("127.0.0.2"),
                                QStringLiteral("127.0.0.2")},
                    AddressCase{"no_addresses", {}, QStringLiteral("10.0.0.1"), QString()}),
    CaseName{});

// ---------------------------------------------------------------------------------------------
// Request heads

TEST(MediaRequestHead, EndsAtTheFirstBlankLineAfterLeadingEmptyLines) {
    // 16 bytes of request line, 9 of Host and 2 of blank line make 27. The "GET" behind them
    // belongs to the next request and is not counted.
    EXPECT_EQ(MediaRequest::headLength("GET / HTTP/1.1\r\nHost: a\r\n\r\nGET"), 27);
    // Bare newlines end lines as well: 15 + 8 + 1 = 24.
    EXPECT_EQ(MediaRequest::headLength("GET / HTTP/1.1\nHost: a\n\nrest"), 24);
    // Empty lines before the request line do not end the head but do count in its length: 4 + 16 +
    // 2 = 22, so a caller that removes this many bytes also removes them.
    EXPECT_EQ(MediaRequest::headLength("\r\n\r\nGET / HTTP/1.1\r\n\r\n"), 22);
    // No value means the head is not complete yet. Blank lines alone are not a head either, as the
    // next check shows.
    EXPECT_EQ(MediaRequest::headLength("GET / HTTP/1.1\r\nHost: a\r\n"), std::nullopt);
    EXPECT_EQ(MediaRequest::headLength("\r\n\r\n"), std::nullopt);
    EXPECT_EQ(MediaRequest::headLength(""), std::nullopt);
}

TEST(MediaRequestHead, GivesMethodTargetVersionAndLowerCasedHeaders) {
    // One head with several oddities at once: blanks around a value, a header given twice in
    // different case, and a 1.0 request that asks to stay open.
    const auto request = MediaRequest::parse("GET /t/media.mkv?x=1 HTTP/1.0\r\n"
                                             "Range:  bytes=0-9 \t\r\n"
                                             "X-Twice: a\r\n"
                                             "x-twice: b\r\n"
                                             "Connection: Keep-Alive\r\n\r\n");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->target, "/t/media.mkv?x=1");
    EXPECT_EQ(request->minorVersion, 0);
    EXPECT_EQ(request->header("range"), QByteArray("bytes=0-9"));
    // Repeated headers are joined with a comma in the order they came, and are looked up by the
    // lower-case name.
    EXPECT_EQ(request->header("x-twice"), QByteArray("a, b"));
    EXPECT_EQ(request->header("host"), std::nullopt);
    // HTTP/1.0 closes by default, so this is true only because of the Connection header, whose
    // value is matched regardless of case.
    EXPECT_TRUE(request->keepAlive());
    EXPECT_FALSE(request->hasBody());
    // The path leaves the query out, while target above keeps it.
    EXPECT_EQ(request->path(), "/t/media.mkv");
    EXPECT_EQ(request->firstSegment(), "t");
}

// A request target as it stands in the request line, and the text expected between its first and
// second slash.
struct TargetCase {
    const char* name;
    QByteArray target;
    QByteArray firstSegment;
};

class RequestTarget : public testing::TestWithParam<TargetCase> {};

// The first segment is what MediaAnswer::refusal compares with the token, so it has to be the raw
// text of the target, with nothing decoded or resolved.
TEST_P(RequestTarget, NamesItsFirstPathSegment) {
    const auto request =
        MediaRequest::parse("GET " + GetParam().target + " HTTP/1.1\r\nHost: h\r\n\r\n");
    // Ends the test here on a refused head, as the next line dereferences the result.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->firstSegment(), GetParam().firstSegment);
}

// "/abc/../../etc/passwd" still gives "abc", and "/%61bc/x" gives "%61bc" although it decodes to
// the same word. In the absolute form the scheme and the host are skipped first. A target with no
// path, or with nothing between its first two slashes, gives an empty segment.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestTarget,
    testing::Values(TargetCase{"two_segments", "/abc/media.mp4", "abc"},
                    TargetCase{"one_segment", "/abc", "abc"},
                    TargetCase{"query_on_the_first", "/abc?x/y", "abc"},
                    TargetCase{"fragment", "/abc#frag", "abc"},
                    TargetCase{"dot_segments_are_not_resolved", "/abc/../../etc/passwd", "abc"},
                    TargetCase{"dot_segments_first", "/../abc/x", ".."},
                    TargetCase{"percent_encoded_is_not_decoded", "/%61bc/x", "%61bc"},
                    TargetCase{"absolute_form", "http://10.0.0.2:81/abc/x", "abc"},
                    TargetCase{"absolute_form_without_path", "http://10.0.0.2:81", ""},
                    TargetCase{"asterisk", "*", ""}, TargetCase{"root", "/", ""},
                    TargetCase{"empty_first_segment", "//abc", ""}),
    CaseName{});

// A request head with two independent answers: whether the client wants the connection kept, and
// whether body bytes follow the head.
struct KeepAliveCase {
    const char* name;
    QByteArray head;
    bool keepAlive;
    bool hasBody;
};

class RequestConnection : public testing::TestWithParam<KeepAliveCase> {};

TEST_P(RequestConnection, StaysOpenUnlessAskedOrABodyFollows) {
    const auto request = MediaRequest::parse(GetParam().head);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->keepAlive(), GetParam().keepAlive);
    EXPECT_EQ(request->hasBody(), GetParam().hasBody);
}

// HTTP/1.1 stays open unless "close" is among the comma-separated Connection values, as in "TE,
// Close"; HTTP/1.0 closes unless keep-alive is asked for. A body is expected with a chunked
// transfer encoding or a length above zero, so "000" means none. Two equal lengths, "5, 5", count
// as one, whereas differing ones are refused in the next table.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestConnection,
    testing::Values(
        KeepAliveCase{"http11", "GET / HTTP/1.1\r\n\r\n", true, false},
        KeepAliveCase{"http11_close", "GET / HTTP/1.1\r\nConnection: TE, Close\r\n\r\n", false,
                      false},
        KeepAliveCase{"http10", "GET / HTTP/1.0\r\n\r\n", false, false},
        KeepAliveCase{"http10_keep_alive", "GET / HTTP/1.0\r\nconnection: keep-alive\r\n\r\n", true,
                      false},
        KeepAliveCase{"zero_length", "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", true, false},
        KeepAliveCase{"zeros_length", "POST / HTTP/1.1\r\nContent-Length: 000\r\n\r\n", true,
                      false},
        KeepAliveCase{"body", "POST / HTTP/1.1\r\nContent-Length: 12\r\n\r\n", true, true},
        KeepAliveCase{"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", true,
                      true},
        KeepAliveCase{"same_length_twice", "POST / HTTP/1.1\r\nContent-Length: 5, 5\r\n\r\n", true,
                      true}),
    CaseName{});

struct MalformedCase {
    const char* name;
    QByteArray head;
};

class MalformedHead : public testing::TestWithParam<MalformedCase> {};

// A malformed head must give no request at all, not one with the bad line left out.
TEST_P(MalformedHead, IsRefused) {
    EXPECT_EQ(MediaRequest::parse(GetParam().head), std::nullopt);
}

// Each row breaks one rule of the request line or of the header lines. The row with a NUL passes
// its length, 16 + 6 + 4 = 26 bytes, because a conversion from a plain literal would stop at the
// NUL and test a shorter head. Folded lines, a blank before the colon and a bare CR are refused,
// not repaired.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedHead,
    testing::Values(
        MalformedCase{"empty", ""}, MalformedCase{"blank_lines_only", "\r\n\r\n"},
        MalformedCase{"no_version", "GET /\r\n\r\n"},
        MalformedCase{"http09", "GET / HTTP/0.9\r\n\r\n"},
        MalformedCase{"http2_preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"},
        MalformedCase{"version_in_lower_case", "GET / http/1.1\r\n\r\n"},
        MalformedCase{"two_spaces", "GET  / HTTP/1.1\r\n\r\n"},
        MalformedCase{"space_in_target", "GET /a b HTTP/1.1\r\n\r\n"},
        MalformedCase{"control_in_target", "GET /a\x01 HTTP/1.1\r\n\r\n"},
        MalformedCase{"bad_method", "G(T / HTTP/1.1\r\n\r\n"},
        MalformedCase{"folded_line", "GET / HTTP/1.1\r\nRange: bytes=0-\r\n 9\r\n\r\n"},
        MalformedCase{"space_before_colon", "GET / HTTP/1.1\r\nRange : bytes=0-9\r\n\r\n"},
        MalformedCase{"no_colon", "GET / HTTP/1.1\r\nRange\r\n\r\n"},
        MalformedCase{"empty_name", "GET / HTTP/1.1\r\n: x\r\n\r\n"},
        MalformedCase{"nul_in_value", QByteArray("GET / HTTP/1.1\r\nA: x\0y\r\n\r\n", 26)},
        MalformedCase{"bare_cr_in_value", "GET / HTTP/1.1\r\nA: x\ry\r\n\r\n"},
        MalformedCase{"lengths_disagree", "GET / HTTP/1.1\r\nContent-Length: 1\r\n"
                                          "Content-Length: 2\r\n\r\n"},
        MalformedCase{"length_not_a_number", "GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n"}),
    CaseName{});

// ---------------------------------------------------------------------------------------------
// Answers

MediaRequest requestOf(const QByteArray& head) {
    // The head must be one that parse accepts, since the result is dereferenced without a check.
    return *MediaRequest::parse(head);
}

TEST(MediaAnswerHead, NamesTheRangeAndTheDlnaStreamingHeaders) {
    const MediaAnswer answer = MediaAnswer::media(
        requestOf("GET /t/media.ogg HTTP/1.1\r\nRange: bytes=-100\r\n\r\n"), 1000, "audio/ogg");
    EXPECT_EQ(answer.status, 206);
    // The whole head is compared, so the order and the spelling of the headers are fixed too. The
    // last 100 of 1000 bytes are 900 to 999, which gives the length 100 and the content range.
    EXPECT_EQ(answer.head, "HTTP/1.1 206 Partial Content\r\n"
                           "content-type: audio/ogg\r\n"
                           "accept-ranges: bytes\r\n"
                           "transferMode.dlna.org: Streaming\r\n"
                           "contentFeatures.dlna.org: DLNA.ORG_OP=01;DLNA.ORG_CI=0;"
                           "DLNA.ORG_FLAGS=01700000000000000000000000000000\r\n"
                           "content-length: 100\r\n"
                           "content-range: bytes 900-999/1000\r\n"
                           "\r\n");
    // The body is handed on as a range of the file, not as bytes. The extra parentheses keep the
    // preprocessor from splitting the macro's arguments at the comma inside the braces.
    EXPECT_EQ(answer.body, (ByteRange{900, 999}));
    EXPECT_FALSE(answer.close);
}

TEST(MediaAnswerHead, HeadHasTheLengthButNoBodyAndAnEmptyFileNone) {
    // HEAD announces the full length a GET would have but carries no body. The connection closes
    // because the request is HTTP/1.0 without keep-alive.
    const MediaAnswer head =
        MediaAnswer::media(requestOf("HEAD /t/m HTTP/1.0\r\n\r\n"), 1000, "video/mp4");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.head.contains("content-length: 1000\r\n"));
    EXPECT_TRUE(head.head.contains("connection: close\r\n"));
    EXPECT_EQ(head.body, std::nullopt);
    EXPECT_TRUE(head.close);

    // An empty file has no satisfiable range, so the Range header is passed over and the answer is
    // a plain 200 with length 0, not a 206.
    const MediaAnswer empty =
        MediaAnswer::media(requestOf("GET /t/m HTTP/1.1\r\nRange: bytes=0-\r\n\r\n"), 0, "a/b");
    EXPECT_EQ(empty.status, 200);
    EXPECT_TRUE(empty.head.contains("content-length: 0\r\n"));
    EXPECT_EQ(empty.body, std::nullopt);
}

TEST(MediaAnswerHead, RefusesOtherPathsAndMethods) {
    const QByteArray token = "0123456789abcdef";
    // No value means the request is not refused and may be answered with the media.
    EXPECT_EQ(MediaAnswer::refusal(requestOf("GET /0123456789abcdef/x HTTP/1.1\r\n\r\n"), token),
              std::nullopt);
    const auto other = MediaAnswer::refusal(requestOf("GET /other/x HTTP/1.1\r\n\r\n"), token);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
    // The segment here has the first 15 of the token's 16 characters, so a match on a prefix is
    // not enough.
    const auto prefix =
        MediaAnswer::refusal(requestOf("GET /0123456789abcde/x HTTP/1.1\r\n\r\n"), token);
    ASSERT_TRUE(prefix);
    EXPECT_EQ(prefix->status, 404);
    // The token is right this time, so the method is the reason for the refusal: 405, with the
    // allowed methods named.
    const auto post = MediaAnswer::refusal(
        requestOf("POST /0123456789abcdef/x HTTP/1.1\r\nContent-Length: 3\r\n\r\n"), token);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    EXPECT_TRUE(post->head.contains("allow: GET, HEAD\r\n"));
    EXPECT_TRUE(post->close); // its body is never read
    EXPECT_TRUE(post->head.contains("connection: close\r\n"));
    EXPECT_TRUE(post->head.endsWith("\r\n\r\n"));
    // The first segment of "//" is empty and so equals the empty token. The request must be
    // refused all the same, or a server without a token would serve it.
    const auto noToken = MediaAnswer::refusal(requestOf("GET // HTTP/1.1\r\n\r\n"), "");
    ASSERT_TRUE(noToken);
    EXPECT_EQ(noToken->status, 404);
}

// Whoever gets a refusal has no use for the connection, and must not keep its slot with it.
TEST(MediaAnswerHead, EveryRefusalClosesEvenAKeptConnection) {
    const QByteArray token = "0123456789abcdef";
    const QByteArray kept = "Connection: keep-alive\r\n\r\n";
    // Covers a wrong path in both HTTP versions, a wrong method on the right path, and answers
    // made directly by MediaAnswer::empty. The requests ask for keep-alive, so the close has to
    // come from the refusal itself.
    const std::optional<MediaAnswer> refusals[] = {
        MediaAnswer::refusal(requestOf("GET /other/x HTTP/1.1\r\n" + kept), token),
        MediaAnswer::refusal(requestOf("GET /other/x HTTP/1.0\r\n" + kept), token),
        MediaAnswer::refusal(requestOf("OPTIONS /0123456789abcdef/x HTTP/1.1\r\n" + kept), token),
        MediaAnswer::empty(404, nullptr),
        MediaAnswer::empty(400, nullptr),
    };
    for (const std::optional<MediaAnswer>& answer : refusals) {
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->close) << answer->status;
        // The flag and the header must agree: the flag is for the server's own handling, the
        // header tells the client. The last check makes sure the client's keep-alive is not echoed
        // beside it.
        EXPECT_TRUE(answer->head.contains("connection: close\r\n")) << answer->head.constData();
        EXPECT_FALSE(answer->head.contains("keep-alive")) << answer->head.constData();
    }
}

} // namespace
