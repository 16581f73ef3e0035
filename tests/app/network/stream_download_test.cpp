// Naming downloads of network media, and what a download start refuses before it asks anything.

#include "app/network/stream_download.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Keeps "not given" apart from "given but empty": nullptr becomes nullopt, while "" becomes an
// empty string.
std::optional<QString> text(const char* utf8) {
    return utf8 ? std::optional<QString>(QString::fromUtf8(utf8)) : std::nullopt;
}

// One file name and what three functions must say of it. An extension may be present while both
// flags are false, since the flags hold only for media that downloads accept.
struct ExtensionCase {
    const char* name;
    const char* fileName;
    const char* extension; // nullptr: none
    bool video;
    bool audio;
};

// Empty because the test needs nothing but its parameter.
class StreamDownloadExtension : public ::testing::TestWithParam<ExtensionCase> {};

// All three answers are checked on the same name, so the extension and the two kinds cannot drift
// apart unnoticed.
TEST_P(StreamDownloadExtension, IsTheLowerCasedTextAfterAnInnerLastDot) {
    const ExtensionCase& c = GetParam();
    const QString name = QString::fromUtf8(c.fileName);
    EXPECT_EQ(StreamDownload::extensionOf(name), text(c.extension));
    EXPECT_EQ(StreamDownload::isVideoName(name), c.video);
    EXPECT_EQ(StreamDownload::isAudioName(name), c.audio);
}

// Only the last dot counts, so "a.mp3.txt" gives "txt" and is not audio. A dot at either end gives
// no extension at all, which is why ".mp4" is not a video.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamDownloadExtension,
    ::testing::Values(ExtensionCase{"Video", "film.mkv", "mkv", true, false},
                      ExtensionCase{"CapitalsAreLowered", "FILM.MP4", "mp4", true, false},
                      ExtensionCase{"Audio", "song.opus", "opus", false, true},
                      ExtensionCase{"LastDotCounts", "a.mp3.txt", "txt", false, false},
                      ExtensionCase{"DotFirstIsNone", ".mp4", nullptr, false, false},
                      ExtensionCase{"DotLastIsNone", "name.", nullptr, false, false},
                      ExtensionCase{"NoDot", "name", nullptr, false, false},
                      // The scan knows these; downloads do not.
                      ExtensionCase{"NotADownloadVideo", "clip.vob", "vob", false, false},
                      ExtensionCase{"NotADownloadAudio", "song.aiff", "aiff", false, false}),
    testing_support::CaseName{});

// The inputs of one naming and its result. An expected nullopt means that no name may be offered,
// either because the address is not HTTP or because neither it nor the MIME type yields a media
// extension.
struct FileNameCase {
    const char* name;
    const char* url;
    const char* title;    // nullptr: none given
    const char* mimeType; // nullptr: none given
    std::optional<QString> expected;
};

// The extension comes from the address if that is a known media one, and otherwise from the MIME
// type. So "Movie.MKV" stays mkv though the server says video/mp4, while "page.php" with
// video/webm becomes "page.php.webm": php is no media extension and is kept as part of the name.
class StreamDownloadFileName : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(StreamDownloadFileName, FollowsTheNamingRules) {
    const FileNameCase& c = GetParam();
    EXPECT_EQ(
        StreamDownload::fileName(QUrl(QString::fromUtf8(c.url)), text(c.title), text(c.mimeType)),
        c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamDownloadFileName,
    ::testing::Values(
        FileNameCase{"AddressExtensionWinsOverMime", "https://h/v/Movie.MKV", nullptr, "video/mp4",
                     QStringLiteral("Movie.mkv")},
        FileNameCase{"NoExtensionNoKnownMime", "https://h/stream", nullptr, "text/html",
                     std::nullopt},
        FileNameCase{"NoExtensionNoMime", "https://h/stream", nullptr, nullptr, std::nullopt},
        FileNameCase{"MimeGivesExtension", "https://h/stream", nullptr, "audio/x-flac",
                     QStringLiteral("stream.flac")},
        FileNameCase{"MimeIsLookedUpInLowerCase", "http://h/get", nullptr, "Video/X-Matroska",
                     QStringLiteral("get.mkv")},
        FileNameCase{"OtherExtensionFallsToMime", "https://h/page.php", nullptr, "video/webm",
                     QStringLiteral("page.php.webm")},
        FileNameCase{"NotHttp", "ftp://h/a.mp4", nullptr, nullptr, std::nullopt},
        FileNameCase{"RtspIsNotDownloadable", "rtsp://h/a.mp4", nullptr, nullptr, std::nullopt},
        FileNameCase{"TitleWins", "https://h/x.mp4", "My film", nullptr,
                     QStringLiteral("My film.mp4")},
        FileNameCase{"TitleLosesAMediaExtension", "https://h/x.webm", "Clip.mp4", nullptr,
                     QStringLiteral("Clip.webm")},
        FileNameCase{"TitleKeepsAnotherExtension", "https://h/x.webm", "notes.v2", nullptr,
                     QStringLiteral("notes.v2.webm")},
        FileNameCase{"TitleIsUsedUntrimmedThenTrimmed", "https://h/x.mp4", "  Padded  ", nullptr,
                     QStringLiteral("Padded.mp4")},
        FileNameCase{"BlankTitleFallsBackToAddressName", "https://h/dir/name.mp4", " \t ", nullptr,
                     QStringLiteral("name.mp4")},
        FileNameCase{"ByteOrderMarkIsBlank", "https://h/dir/name.mp4", "\xEF\xBB\xBF", nullptr,
                     QStringLiteral("name.mp4")},
        FileNameCase{"ForbiddenCharactersBecomeUnderscores", "https://h/x.mp4",
                     "a\\b/c:d*e?f\"g<h>i|j\x01k", nullptr,
                     QStringLiteral("a_b_c_d_e_f_g_h_i_j_k.mp4")},
        FileNameCase{"OnlyForbiddenCharacters", "https://h/x.mp4", "???", nullptr,
                     QStringLiteral("___.mp4")},
        FileNameCase{"LeadingDotGivesDownload", "https://h/x.mp4", ".hidden", nullptr,
                     QStringLiteral("download.mp4")},
        FileNameCase{"DotFirstNameHasNoExtension", "https://h/.mp4", nullptr, nullptr,
                     std::nullopt},
        FileNameCase{"TitleOfOnlyAnExtensionGivesDownload", "https://h/x.mp4", ".mkv", nullptr,
                     QStringLiteral("download.mp4")},
        FileNameCase{"HostNameIsTheAddressName", "https://example.org", nullptr, "video/mp4",
                     QStringLiteral("example.org.mp4")},
        FileNameCase{"EncodedNameIsDecoded", "https://h/My%20Clip.mov", nullptr, nullptr,
                     QStringLiteral("My Clip.mov")}),
    testing_support::CaseName{});

// The limit covers the base name alone: 200 letters are cut to 120 and the extension is added
// after that, giving 124 characters. TEST uses the suite name only as a label, so this plain test
// does not derive from the parameterized class above.
TEST(StreamDownloadFileName, KeepsExactlyOneHundredTwentyCharactersOfALongTitle) {
    const QString title(200, QLatin1Char('t'));
    const auto name = StreamDownload::fileName(QUrl(QStringLiteral("https://h/a.mp4")), title);
    // Stops here on an empty result, as the next line dereferences it.
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, QString(120, QLatin1Char('t')) + QStringLiteral(".mp4"));
}

// The edge of the limit: exactly 120 characters must pass uncut, which a comparison off by one
// would break.
TEST(StreamDownloadFileName, KeepsATitleOfOneHundredTwentyCharactersWhole) {
    const QString title(120, QLatin1Char('t'));
    const auto name = StreamDownload::fileName(QUrl(QStringLiteral("https://h/a.mp4")), title);
    // An empty optional compares unequal to a string, so no separate check is needed before this.
    EXPECT_EQ(name, title + QStringLiteral(".mp4"));
}

// The limit counts UTF-16 units, and the emoji takes two of them, at positions 119 and 120. A
// plain cut at 120 would keep the first half alone, which is not valid text, so the whole pair
// goes and 119 letters remain.
TEST(StreamDownloadFileName, NeverCutsASurrogatePairInHalf) {
    // 119 letters, then an emoji whose two halves would straddle the cut at 120.
    const QString title = QString(119, QLatin1Char('t')) + QString::fromUtf8("\xF0\x9F\x8E\xAC") +
                          QStringLiteral("tail");
    const auto name = StreamDownload::fileName(QUrl(QStringLiteral("https://h/a.mp4")), title);
    EXPECT_EQ(name, QString(119, QLatin1Char('t')) + QStringLiteral(".mp4"));
}

// Holds a QUrl instead of text so that cases can also come from fromLocalFile or be a default,
// invalid address.
struct UrlCase {
    const char* name;
    QUrl url;
    bool accepted;
};

class StreamDownloadUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(StreamDownloadUrl, IsAcceptedOnlyForHttpWithoutLineBreaks) {
    EXPECT_EQ(StreamDownload::isDownloadableUrl(GetParam().url), GetParam().accepted);
}

// Percent-encoded control characters count as well as raw ones: %0D%0A in the path or %0A in the
// query would become a line break once decoded, and %00 a NUL. QUrl lowers the scheme, so "HTTP"
// is accepted like "http". An address without a host is refused even though its scheme is right.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamDownloadUrl,
    ::testing::Values(UrlCase{"Https", QUrl(QStringLiteral("https://h/a.mp4")), true},
                      UrlCase{"HttpCapitals", QUrl(QStringLiteral("HTTP://h/a.mp4")), true},
                      UrlCase{"File", QUrl::fromLocalFile(QStringLiteral("/etc/passwd")), false},
                      UrlCase{"Rtmp", QUrl(QStringLiteral("rtmp://h/live")), false},
                      UrlCase{"NoHost", QUrl(QStringLiteral("http:///a.mp4")), false},
                      UrlCase{"EncodedLineBreakInPath",
                              QUrl(QStringLiteral("http://h/a%0D%0AX-Injected:%201.mp4")), false},
                      UrlCase{"EncodedLineFeedInQuery",
                              QUrl(QStringLiteral("http://h/a.mp4?x=%0A")), false},
                      UrlCase{"EncodedNul", QUrl(QStringLiteral("http://h/a%00.mp4")), false},
                      UrlCase{"Invalid", QUrl(), false}),
    testing_support::CaseName{});

// A line break in a value would end the header, so "x\r\nCookie: y" would send a Cookie header of
// its own. The name is checked too: a line break or a colon in it would shift where the name ends,
// and a blank one names nothing. An empty set of headers is fine.
TEST(StreamDownloadChecks, RefuseHeadersThatCouldInjectOthers) {
    EXPECT_TRUE(StreamDownload::areSafeHeaders({}));
    EXPECT_TRUE(StreamDownload::areSafeHeaders(
        {{QStringLiteral("Referer"), QStringLiteral("https://h/")}}));
    EXPECT_FALSE(StreamDownload::areSafeHeaders(
        {{QStringLiteral("Referer"), QStringLiteral("x\r\nCookie: y")}}));
    EXPECT_FALSE(StreamDownload::areSafeHeaders({{QStringLiteral("A\nB"), QStringLiteral("v")}}));
    EXPECT_FALSE(StreamDownload::areSafeHeaders({{QStringLiteral("A:B"), QStringLiteral("v")}}));
    EXPECT_FALSE(StreamDownload::areSafeHeaders({{QStringLiteral(" "), QStringLiteral("v")}}));
}

// Two leading dots are harmless in a longer name; only the exact names "." and ".." stand for
// folders.
TEST(StreamDownloadChecks, AcceptOnlyPlainFileNames) {
    EXPECT_TRUE(StreamDownload::isPlainFileName(QStringLiteral("Clip.mp4")));
    EXPECT_TRUE(StreamDownload::isPlainFileName(QStringLiteral("..clip.mp4")));
    // These would be empty, name a folder, lead out of the download folder or carry a line break.
    // The backslash is refused although Linux allows it in names.
    for (const char* name : {"", ".", "..", "../etc/passwd", "a/b.mp4", "a\\b.mp4", "a\nb.mp4"}) {
        EXPECT_FALSE(StreamDownload::isPlainFileName(QString::fromUtf8(name))) << name;
    }
}

} // namespace
