/*
 * Checks how list text becomes channels, and how addresses are recognised as possible lists, with
 * no network involved. Tables of cases feed parameterised tests; describe() flattens the parsed
 * channels into strings, so a whole result is compared at once and in order. The inline texts and
 * the files on disk are both parsed against the same base address, which relative lines are
 * resolved against. Smaller tests at the end of the first part pin the helpers for attributes, the
 * name comma and the HLS check.
 */
#include "app/network/m3u.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

namespace {

// One line per channel: "name | url | group | logo | headers", absent parts empty.
QStringList describe(const QList<M3uChannel>& channels) {
    QStringList lines;
    for (const M3uChannel& channel : channels) {
        QStringList headers;
        // Headers are joined in the container's own iteration order, and the expected strings
        // count on Referer coming before User-Agent.
        for (auto it = channel.headers.cbegin(); it != channel.headers.cend(); ++it) {
            headers.append(it.key() + u'=' + it.value());
        }
        // The address is printed fully encoded, so "%2525" and "%20" stay visible and a wrong
        // extra decoding would show. An absent group or logo prints the same as an empty one,
        // which means these strings cannot tell the two apart.
        lines.append(QStringList{channel.name, channel.url.toString(QUrl::FullyEncoded),
                                 channel.group.value_or(QString()),
                                 channel.logo ? channel.logo->toString() : QString(),
                                 headers.join(u';')}
                         .join(QStringLiteral(" | ")));
    }
    return lines;
}

struct MightBeListCase {
    const char* name;
    const char* url;
    bool list;
};

// An address qualifies in two ways: its path ends in .m3u or .m3u8, or its query has a type of m3u
// or m3u_plus, both regardless of case. Either way the scheme must be http or https. The end of
// the path counts, so "tv.m3u8.mp4" fails, and a type after "#" belongs to the fragment and does
// not count.
const MightBeListCase kMightBeListCases[] = {
    {"PathEndingM3u", "http://lists.example/tv.m3u", true},
    {"PathEndingM3u8InCapitals", "https://lists.example/TV.M3U8", true},
    {"QueryTypeM3uPlusOnAnyPath", "https://panel.example/get.php?username=a&type=m3u_plus", true},
    {"QueryTypeInCapitals", "http://panel.example/get?type=M3U", true},
    {"ListPathWithAQuery", "http://lists.example/tv.m3u?token=1", true},
    {"FtpNever", "ftp://lists.example/tv.m3u", false},
    {"FileNever", "file:///home/user/tv.m3u", false},
    {"RtspNever", "rtsp://cam.example/tv.m3u", false},
    {"OtherExtension", "http://lists.example/tv.m3u8.mp4", false},
    {"OtherType", "http://panel.example/get?type=ts", false},
    {"TypeOnlyInTheFragment", "http://panel.example/get#type=m3u", false},
};

class M3uMightBeList : public ::testing::TestWithParam<MightBeListCase> {};

TEST_P(M3uMightBeList, AcceptsOnlyWebAddressesThatLookLikeLists) {
    EXPECT_EQ(M3u::mightBeList(QUrl(QString::fromUtf8(GetParam().url))), GetParam().list);
}

INSTANTIATE_TEST_SUITE_P(Cases, M3uMightBeList, ::testing::ValuesIn(kMightBeListCases),
                         testing_support::CaseName{});

// A whole list text and the lines describe() must give for it. An empty channel list means the
// text has to be rejected or holds nothing usable.
struct ParseCase {
    const char* name;
    QString text;
    QStringList channels;
};

// The folder and the host both matter to the relative cases: "news/one.m3u8" lands in /iptv/news/,
// "../up.ts" climbs to /up.ts, "/root.ts" starts at the host, and "//cdn.example/live.ts" takes
// only the http scheme.
const QString kBase = QStringLiteral("http://lists.example/iptv/list.m3u");

// The name is taken from the first source that is not blank: the text after the comma, then
// tvg-name, then the last path segment, then the host. The segment is decoded once, so
// "100%2525%20one.ts" becomes "100%25 one.ts". For the group, the tag nearest the address decides:
// #EXTGRP replaces a group-title before it, even with nothing, and a later #EXTINF without
// group-title clears an earlier #EXTGRP. Logos are kept only when they are themselves http or
// https addresses, so a relative "logo.png" is dropped.
const ParseCase kParseCases[] = {
    {"NameLogoQuotedGroupCommaAndRelativeUrl",
     QStringLiteral("#EXTM3U\n"
                    "#EXTINF:-1 tvg-name=\"News HD\" tvg-logo=\"http://logos.example/news.png\" "
                    "group-title=\"News, World\",News One\n"
                    "news/one.m3u8\n"),
     {QStringLiteral("News One | http://lists.example/iptv/news/one.m3u8 | News, World | "
                     "http://logos.example/news.png | ")}},
    {"BlankDisplayNameTakesTvgName",
     QStringLiteral("#EXTINF:-1 tvg-name=\"Sports\",   \nhttp://s.example/live/sport.ts\n"),
     {QStringLiteral("Sports | http://s.example/live/sport.ts |  |  | ")}},
    {"NoNameTakesThePathSegmentDecodedOnce",
     QStringLiteral("#EXTINF:-1,  \nhttp://s.example/live/100%2525%20one.ts\n"),
     {QStringLiteral("100%25 one.ts | http://s.example/live/100%2525%20one.ts |  |  | ")}},
    {"NoNameAndNoPathTakesTheHost",
     QStringLiteral("#EXTINF:-1,\nhttp://s.example\n"),
     {QStringLiteral("s.example | http://s.example |  |  | ")}},
    {"ExtgrpAfterExtinfOverridesGroupTitle",
     QStringLiteral("#EXTINF:-1 group-title=\"A\",One\n#EXTGRP:  B \nhttp://h.example/1\n"),
     {QStringLiteral("One | http://h.example/1 | B |  | ")}},
    {"ExtinfAfterExtgrpWithoutGroupTitleClearsIt",
     QStringLiteral("#EXTGRP:B\n#EXTINF:-1,One\nhttp://h.example/1\n"),
     {QStringLiteral("One | http://h.example/1 |  |  | ")}},
    {"VlcOptionsGoToTheNextChannelOnly",
     QStringLiteral("#EXTM3U\n#EXTVLCOPT:http-user-agent=Agent/1.0 (X)\n"
                    "#EXTVLCOPT: HTTP-Referrer = http://ref.example/a=b \n"
                    "#EXTVLCOPT:network-caching=1000\n#EXTVLCOPT:no-equals-sign\n"
                    "#EXTINF:-1,One\nhttp://h.example/1\n#EXTINF:-1,Two\nhttp://h.example/2\n"),
     {QStringLiteral("One | http://h.example/1 |  |  | Referer=http://ref.example/a=b;"
                     "User-Agent=Agent/1.0 (X)"),
      QStringLiteral("Two | http://h.example/2 |  |  | ")}},
    {"RefererSpelledTheShortWay",
     QStringLiteral("#EXTVLCOPT:http-referer=http://r.example/\nhttp://h.example/1\n"),
     {QStringLiteral("1 | http://h.example/1 |  |  | Referer=http://r.example/")}},
    {"RtspWithAHostIsTaken",
     QStringLiteral("#EXTINF:-1,Cam\nrtsp://cam.example:554/live\n"),
     {QStringLiteral("Cam | rtsp://cam.example:554/live |  |  | ")}},
    {"LineWithoutHostIsDroppedAndClearsThePendingEntry",
     QStringLiteral("#EXTM3U\n#EXTVLCOPT:http-user-agent=A\n"
                    "#EXTINF:-1 group-title=\"G\",Lost\nmailto:someone\nhttp://h.example/next\n"),
     {QStringLiteral("next | http://h.example/next |  |  | ")}},
    {"SchemesThePlayerRefusesAreDropped",
     QStringLiteral("#EXTM3U\n#EXTINF:-1,Local\nfile://server/etc/passwd\n"
                    "#EXTINF:-1,Descriptor\nfd://3\n#EXTINF:-1,Script\njavascript://h.example/x\n"
                    "#EXTINF:-1,Kept\nhttps://h.example/kept\n"),
     {QStringLiteral("Kept | https://h.example/kept |  |  | ")}},
    {"HlsPlaylistGivesNoChannels",
     QStringLiteral("#EXTM3U\n#EXTINF:10,\nhttp://h.example/seg1.ts\n"
                    "#EXT-X-TARGETDURATION:10\n"),
     {}},
    {"CommaInsideQuotesDoesNotEndTheAttributes",
     QStringLiteral("#EXTINF:-1 tvg-name=\"Fallback\" group-title=\"a,b,c\",Real, Name\n"
                    "http://h.example/1\n"),
     {QStringLiteral("Real, Name | http://h.example/1 | a,b,c |  | ")}},
    {"UnbalancedQuoteHidesTheNameAndTheAttribute",
     QStringLiteral("#EXTINF:-1 tvg-name=\"Broken,Name\nhttp://h.example/path/chan.ts\n"),
     {QStringLiteral("chan.ts | http://h.example/path/chan.ts |  |  | ")}},
    {"EmptyAttributeValuesAreAbsent",
     QStringLiteral("#EXTINF:-1 tvg-name=\"\" group-title=\"  \" tvg-logo=\"\",\n"
                    "http://h.example/e.ts\n"),
     {QStringLiteral("e.ts | http://h.example/e.ts |  |  | ")}},
    {"UnicodeNamesAndATrailingIdeographicSpace",
     QStringLiteral("#EXTINF:-1 group-title=\"新闻\",CCTV-1 综合\u3000\nhttp://h.example/1\n"
                    "#EXTINF:-1 group-title=\"🎬\",🎬 Movies 🍿\nhttp://h.example/2\n"),
     {QStringLiteral("CCTV-1 综合 | http://h.example/1 | 新闻 |  | "),
      QStringLiteral("🎬 Movies 🍿 | http://h.example/2 | 🎬 |  | ")}},
    {"CarriageReturnOnlyLines",
     QStringLiteral("#EXTM3U\r#EXTINF:-1,One\rhttp://h.example/1\r\r#EXTINF:-1,Two\r\n"
                    "http://h.example/2\r\n"),
     {QStringLiteral("One | http://h.example/1 |  |  | "),
      QStringLiteral("Two | http://h.example/2 |  |  | ")}},
    {"ByteOrderMarkBeforeTheHeader",
     QStringLiteral("\uFEFF#EXTM3U\n#EXTINF:-1,One\nhttp://h.example/1\n"),
     {QStringLiteral("One | http://h.example/1 |  |  | ")}},
    {"HtmlPageGivesNoChannels",
     QStringLiteral("<!DOCTYPE html>\n<html><body>\nhttp://h.example/1\n"
                    "<a href=\"x\">x</a>\n</body></html>\n"),
     {}},
    {"JsonAnswerGivesNoChannels",
     QStringLiteral("{\"user_info\":{\"auth\":0}}\nhttp://h.example/1\n"),
     {}},
    {"PlainListWithoutHeader",
     QStringLiteral("\n  http://h.example/a.ts\nhttp://h.example/b.ts"),
     {QStringLiteral("a.ts | http://h.example/a.ts |  |  | "),
      QStringLiteral("b.ts | http://h.example/b.ts |  |  | ")}},
    {"LogosOnlyFromTheWeb",
     QStringLiteral("#EXTM3U\n#EXTINF:-1 tvg-logo=\"file:///etc/passwd\",A\nhttp://h.example/a\n"
                    "#EXTINF:-1 tvg-logo=\"data:image/png;base64,AAAA\",B\nhttp://h.example/b\n"
                    "#EXTINF:-1 tvg-logo=\"logo.png\",C\nhttp://h.example/c\n"
                    "#EXTINF:-1 tvg-logo=\"HTTPS://L.example/x.png\",D\nhttp://h.example/d\n"),
     {QStringLiteral("A | http://h.example/a |  |  | "),
      QStringLiteral("B | http://h.example/b |  |  | "),
      QStringLiteral("C | http://h.example/c |  |  | "),
      QStringLiteral("D | http://h.example/d |  | https://l.example/x.png | ")}},
    {"SchemeRelativeAddressTakesTheListsScheme",
     QStringLiteral("#EXTM3U\n//cdn.example/live.ts\n../up.ts\n/root.ts\n"),
     {QStringLiteral("live.ts | http://cdn.example/live.ts |  |  | "),
      QStringLiteral("up.ts | http://lists.example/up.ts |  |  | "),
      QStringLiteral("root.ts | http://lists.example/root.ts |  |  | ")}},
    {"OtherCommentLinesKeepThePendingEntry",
     QStringLiteral("#EXTM3U\n#EXTINF:-1 group-title=\"G\",One\n#EXTBYT:100\n# note\n"
                    "http://h.example/1\n"),
     {QStringLiteral("One | http://h.example/1 | G |  | ")}},
    {"EmptyExtgrpGivesNoGroup",
     QStringLiteral("#EXTINF:-1 group-title=\"A\",One\n#EXTGRP:\nhttp://h.example/1\n"),
     {QStringLiteral("One | http://h.example/1 |  |  | ")}},
    {"EmptyText", QString(), {}},
};

// Tags before an address build up a pending entry, which the next address line uses up. #EXTINF
// resets the group but leaves headers from earlier #EXTVLCOPT lines in place, so "One" gets both
// headers and "Two" gets none. A line that is refused as an address also clears the entry: after
// "mailto:someone", the next channel has neither the lost name, nor the group, nor the user agent.
// Unknown comment lines leave the entry alone.
class M3uParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(M3uParse, GivesTheChannelsInListOrder) {
    // Comparing whole string lists also fixes the order and the number of channels, so a channel
    // that should have been dropped fails the case.
    EXPECT_EQ(describe(M3u::parse(GetParam().text, QUrl(kBase))), GetParam().channels);
}

INSTANTIATE_TEST_SUITE_P(Cases, M3uParse, ::testing::ValuesIn(kParseCases),
                         testing_support::CaseName{});

TEST(M3uAttribute, TakesTheFirstQuotedValueOfTheExactName) {
    // Holds three traps: a repeated name, the right name in capitals, and a blank between "=" and
    // the quote.
    const QString line = QStringLiteral("#EXTINF:-1 tvg-id=\"1\" tvg-id=\"2\" TVG-NAME=\"up\" "
                                        "tvg-name= \"spaced\" tvg-logo=\" x \",Name");
    EXPECT_EQ(M3u::attribute(line, u"tvg-id"), QStringLiteral("1"));
    // Blanks inside the quotes are trimmed off the value.
    EXPECT_EQ(M3u::attribute(line, u"tvg-logo"), QStringLiteral("x"));
    // Matching is case-sensitive, and the quote must follow "=" at once.
    EXPECT_EQ(M3u::attribute(line, u"tvg-name"), std::nullopt);
    // A missing attribute gives no value at all, not an empty string.
    EXPECT_EQ(M3u::attribute(line, u"group-title"), std::nullopt);
}

TEST(M3uNameComma, SkipsCommasInsideQuotes) {
    // The comma at index 15 lies between the quotes at 13 and 17, so the first one that counts is
    // at 18.
    EXPECT_EQ(M3u::nameComma(u"#EXTINF:-1 a=\"x,y\",Name"), 18);
    EXPECT_EQ(M3u::nameComma(u"#EXTINF:-1,Name"), 10);
    // A quote that is never closed hides each comma after it. This is why the unbalanced case in
    // the table falls back to the path segment for its name.
    EXPECT_EQ(M3u::nameComma(u"#EXTINF:-1 a=\"x,y"), -1);
    EXPECT_EQ(M3u::nameComma(u"#EXTINF:-1"), -1);
}

TEST(M3uIsHls, LooksForTheHlsTagPrefix) {
    // One such tag anywhere is enough. In the table it comes after an address, and the list still
    // gives no channels, so the check has to cover the text before channels are handed out.
    EXPECT_TRUE(M3u::isHls(u"#EXTM3U\n#EXT-X-VERSION:3\n"));
    EXPECT_FALSE(M3u::isHls(u"#EXTM3U\n#EXTINF:-1,x\nhttp://h/x\n"));
}

} // namespace

namespace {

// Reads a fixture as text. A file that cannot be opened is reported here because the empty text
// returned would give no channels, which is just what some cases expect; without the failure they
// would pass with their file gone. ADD_FAILURE is used since gtest's ASSERT macros cannot return
// from a function that has a result.
QString m3uFixture(const char* name) {
    // NETWORK_FIXTURES must be a string literal, because it is joined to "/m3u/" at compile time.
    QFile file(QStringLiteral(NETWORK_FIXTURES "/m3u/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << name;
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Like ParseCase, but the text is read from a file named relative to the m3u fixture folder when
// the test runs.
struct FixtureCase {
    const char* name;
    const char* file;
    QStringList channels;
};

// The provider list mixes what the inline cases test one by one: headers, a relative address, a
// nameless entry, an rtsp address and names beyond ASCII. The other two files must give nothing,
// one as an HLS media playlist and one as an HTML page.
const FixtureCase kFixtureCases[] = {
    {"ProviderListWithCrLfAndByteOrderMark",
     "provider.m3u",
     {QStringLiteral("News UK HD | https://live.example/news/index.m3u8?token=abc | News;UK | "
                     "https://logos.example/news.png | Referer=https://portal.example/;"
                     "User-Agent=IPTVPlayer/2.0"),
      QStringLiteral("kids.ts | http://lists.example/iptv/channels/kids.ts | Family |  | "),
      QStringLiteral("Cam 東京 | rtsp://cam.example:8554/tokyo |  |  | "),
      QStringLiteral("Radio 📻 One | http://radio.example:8000/one | Radio |  | ")}},
    {"HlsMediaPlaylist", "hls_media.m3u8", {}},
    {"HtmlErrorPage", "html_error.m3u", {}},
};

class M3uFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(M3uFixture, GivesTheChannelsOfTheFile) {
    EXPECT_EQ(describe(M3u::parse(m3uFixture(GetParam().file), QUrl(kBase))), GetParam().channels);
}

INSTANTIATE_TEST_SUITE_P(Cases, M3uFixture, ::testing::ValuesIn(kFixtureCases),
                         testing_support::CaseName{});

} // namespace
