// The pure half of DLNA: Browse paging, DIDL-Lite entries and which resource an item plays,
// durations both ways, and the media description a renderer gets.

#include "app/network/upnp.h"
#include "app/network/xml_document.h"
#include "support/case_name.h"
#include "upnp_printers.h"

#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <optional>

using std::chrono::milliseconds;

namespace {

// Browse carries its DIDL-Lite document as text inside another XML document, so the markup
// characters have to be escaped once. The stream writer does this as it would for any element
// text.
QString escaped(const QString& text) {
    QString out;
    QXmlStreamWriter writer(&out);
    writer.writeCharacters(text);
    return out;
}

// One arg() call replaces all the %1 marks of an item, so id, title and url share the number: item
// 7 is i7, Song 7 and 7.mp3. A count of 0 still gives a well-formed document, only without items.
QString itemsXml(int count) {
    QString didl =
        QStringLiteral("<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\""
                       " xmlns:dc=\"http://purl.org/dc/elements/1.1/\">");
    for (int i = 0; i < count; ++i) {
        didl += QStringLiteral("<item id=\"i%1\" parentID=\"p\"><dc:title>Song %1</dc:title>"
                               "<res protocolInfo=\"http-get:*:audio/mpeg:*\">"
                               "http://10.0.0.2:8200/MediaItems/%1.mp3</res></item>")
                    .arg(i);
    }
    return didl + QStringLiteral("</DIDL-Lite>");
}

// A Browse answer; a missing count is left out.
QString browseAnswer(const std::optional<QString>& result, const std::optional<QString>& returned,
                     const std::optional<QString>& total) {
    QString body;
    if (result) {
        // Escaping happens here, so callers pass plain DIDL-Lite, or broken text when a case needs
        // a result that cannot be parsed.
        body += QStringLiteral("<Result>%1</Result>").arg(escaped(*result));
    }
    if (returned) {
        body += QStringLiteral("<NumberReturned>%1</NumberReturned>").arg(*returned);
    }
    if (total) {
        body += QStringLiteral("<TotalMatches>%1</TotalMatches>").arg(*total);
    }
    // The elements are gathered first and inserted in one step. With all three left out, the
    // answer is still a valid envelope that holds just the UpdateID.
    return QStringLiteral("<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/"
                          "soap/envelope/\"><s:Body><u:BrowseResponse xmlns:u=\"urn:schemas-upnp-"
                          "org:service:ContentDirectory:1\">%1<UpdateID>7</UpdateID>"
                          "</u:BrowseResponse></s:Body></s:Envelope>")
        .arg(body);
}

// One Browse answer with the page expected from it. The start is the index the request was made
// with, because the next start is counted from there and not from anything in the answer.
struct PageCase {
    const char* name;
    qint64 start;
    QString answer;
    qsizetype entries;
    qint64 nextStart;
    bool hasMore;
    // GoogleTest finds this through the argument's type and prints the case name on a failure,
    // instead of the raw bytes of the struct.
    friend void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }
};

class BrowsePaging : public testing::TestWithParam<PageCase> {};

// The next start is the request's start plus the larger of NumberReturned and the entries parsed.
// With start 0, 5 entries and a returned count of 2 it is 5; with an unreadable result and a
// returned count of 100 it is 100, so a bad page is stepped over and not asked for again.
TEST_P(BrowsePaging, AdvancesByTheLargerCountAndStopsAtTheTotal) {
    const auto root = XmlDocument::parse(GetParam().answer);
    // The page is built from the dereferenced root, so an answer that did not parse must end the
    // test here.
    ASSERT_TRUE(root);
    const DlnaPage page = Upnp::pageOf(*root, GetParam().start);
    EXPECT_EQ(page.entries.size(), GetParam().entries);
    EXPECT_EQ(page.nextStart, GetParam().nextStart);
    EXPECT_EQ(page.hasMore, GetParam().hasMore);
}

// Kept as text because the counts travel as element content, and browseAnswer() takes them in that
// form.
const QString k100 = QStringLiteral("100");
const QString k250 = QStringLiteral("250");

// A total of zero, or one that cannot be read, means unknown: paging then goes on while pages
// bring something, as at 300 with 20 entries, and ends at the empty page at 320. A readable total
// ends it when the next start reaches it: 4294967195 + 100 equals the total 4294967295. A
// NumberReturned of 0 ends it even when entries came along, while a missing or unreadable one is
// replaced by the number of entries.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowsePaging,
    testing::Values(
        PageCase{"first_of_250", 0, browseAnswer(itemsXml(100), k100, k250), 100, 100, true},
        PageCase{"second_of_250", 100, browseAnswer(itemsXml(100), k100, k250), 100, 200, true},
        PageCase{"last_of_250", 200, browseAnswer(itemsXml(50), QStringLiteral("50"), k250), 50,
                 250, false},
        PageCase{"total_zero_goes_on_while_pages_come", 300,
                 browseAnswer(itemsXml(20), QStringLiteral("20"), QStringLiteral("0")), 20, 320,
                 true},
        PageCase{"total_zero_ends_at_an_empty_page", 320,
                 browseAnswer(itemsXml(0), QStringLiteral("0"), QStringLiteral("0")), 0, 320,
                 false},
        PageCase{"more_entries_than_returned", 0,
                 browseAnswer(itemsXml(5), QStringLiteral("2"), k250), 5, 5, true},
        PageCase{"returned_zero_ends_even_with_entries", 0,
                 browseAnswer(itemsXml(3), QStringLiteral("0"), k250), 3, 3, false},
        PageCase{"no_number_returned_counts_the_entries", 0,
                 browseAnswer(itemsXml(7), std::nullopt, QStringLiteral("7")), 7, 7, false},
        PageCase{"result_not_xml_still_advances", 0,
                 browseAnswer(QStringLiteral("<DIDL-Lite><item"), k100, k250), 0, 100, true},
        PageCase{"no_result_is_an_empty_page", 0, browseAnswer(std::nullopt, k100, k250), 0, 100,
                 true},
        PageCase{"total_past_32_bits_is_no_total", 0,
                 browseAnswer(itemsXml(100), k100, QStringLiteral("4294967296")), 100, 100, true},
        PageCase{"total_at_32_bits_counts", 4294967195LL,
                 browseAnswer(itemsXml(100), k100, QStringLiteral("4294967295")), 100, 4294967295LL,
                 false},
        PageCase{"returned_past_32_bits_counts_the_entries", 0,
                 browseAnswer(itemsXml(3), QStringLiteral("4294967296"), k250), 3, 3, true},
        PageCase{"negative_and_fractional_counts_are_none", 0,
                 browseAnswer(itemsXml(4), QStringLiteral("-4"), QStringLiteral("4.0")), 4, 4,
                 true}),
    testing_support::CaseName{});

// Surrounding whitespace and a leading plus are accepted. The largest count is 4294967295, the top
// of an unsigned 32-bit number, and one more gives no value. Text that fails gives none and not 0,
// so a caller can tell a bad count from a real zero.
TEST(Counts, AreDecimalIntegersWithin32Bits) {
    EXPECT_EQ(Upnp::readCount(QStringLiteral("0")), 0);
    EXPECT_EQ(Upnp::readCount(QStringLiteral(" +42\n")), 42);
    EXPECT_EQ(Upnp::readCount(QStringLiteral("4294967295")), 4294967295LL);
    // The last text is too long even for 64 bits, so a parser that wrapped around instead of
    // failing would be noticed. The empty text is here because it must not read as 0.
    for (const char* bad :
         {"4294967296", "-1", "1.5", "1e3", "0x10", "", "12 3", "99999999999999999999999"}) {
        EXPECT_EQ(Upnp::readCount(QString::fromLatin1(bad)), std::nullopt) << bad;
    }
    EXPECT_EQ(Upnp::readCount(std::nullopt), std::nullopt);
}

// The same reading rules as for counts, but with the signed 64-bit limit of 9223372036854775807.
// So 4294967296, which readCount() refuses, is a valid size here; files over 4 GiB depend on that.
TEST(Sizes, AreDecimalIntegersWithin64Bits) {
    EXPECT_EQ(Upnp::readSize(QStringLiteral("0")), 0);
    EXPECT_EQ(Upnp::readSize(QStringLiteral(" +4294967296\n")), 4294967296LL);
    EXPECT_EQ(Upnp::readSize(QStringLiteral("9223372036854775807")), 9223372036854775807LL);
    // The first text is one above the limit and must give no value, neither a negative size nor
    // one cut down to the maximum.
    for (const char* bad : {"9223372036854775808", "-1", "1.5", "1e3", "0x10", "", "12 3"}) {
        EXPECT_EQ(Upnp::readSize(QString::fromLatin1(bad)), std::nullopt) << bad;
    }
    EXPECT_EQ(Upnp::readSize(std::nullopt), std::nullopt);
}

// --- DIDL-Lite ---

QString didl(const QString& inner) {
    // The dc, upnp and sec prefixes are declared on the root, so the fragments passed in can use
    // them and stay valid under XML namespaces. A fragment with another prefix would need its own
    // declaration.
    return QStringLiteral("<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
                          "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                          "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\" "
                          "xmlns:sec=\"http://www.sec.co.kr/\">%1</DIDL-Lite>")
        .arg(inner);
}

// The extra text is pasted right after the closing quote of protocolInfo, so it has to begin with
// a space and be complete attributes, such as the duration and size of the first case below.
QString res(const char* protocol, const char* url, const char* extra = "") {
    // The arg() with three strings replaces all marks in one pass, so a percent sign inside a url
    // would not be taken for a mark.
    return QStringLiteral("<res protocolInfo=\"%1\"%2>%3</res>")
        .arg(QString::fromLatin1(protocol), QString::fromLatin1(extra), QString::fromLatin1(url));
}

QUrl url(const char* text) {
    return QUrl(QString::fromLatin1(text));
}

// Builds the expected entry for a plain playable item. Art, subtitle, duration and size keep their
// defaults, which is also what a case expects when the server sent none or sent unusable ones.
DlnaEntry item(const char* id, const char* title, const char* playable, const char* mime) {
    DlnaEntry entry;
    entry.id = QString::fromLatin1(id);
    entry.title = QString::fromLatin1(title);
    entry.url = url(playable);
    entry.mimeType = QString::fromLatin1(mime);
    return entry;
}

// Lets a case set further fields in the middle of an initializer. The entry is taken by value, so
// the change is made to a copy and that copy is returned.
template <class Change> DlnaEntry with(DlnaEntry entry, Change change) {
    change(entry);
    return entry;
}

// A DIDL-Lite text with the entries it should give, in document order. An empty list is expected
// both when nothing in the text is playable and when the text is not XML.
struct DidlCase {
    const char* name;
    QString text;
    QList<DlnaEntry> entries;
    friend void PrintTo(const DidlCase& c, std::ostream* out) { *out << c.name; }
};

class Didl : public testing::TestWithParam<DidlCase> {};

TEST_P(Didl, GivesTheEntriesWithTheirChosenResources) {
    EXPECT_EQ(Upnp::parseDidl(GetParam().text), GetParam().entries);
}

// The third field of protocolInfo is the content format and gives the entry its type, here
// video/mp4. The rest of the text must not end up in the type.
const char* kVideo = "http-get:*:video/mp4:DLNA.ORG_PN=AVC_MP4";
// An image resource is a source of art and never the thing to play, so an item that has nothing
// else is left out.
const char* kJpeg = "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_TN";

// The first res with a playable type and an accepted scheme gives the url, type and duration
// together: of 1080.mp4 with 10 s and 480.mp4 with 20 s, the entry takes the first url and 10 s.
// Art is taken from albumArtURI if that is http or https, else from an image res that is. For
// subtitles an srt res goes before CaptionInfoEx, and that before CaptionInfo, with blank or file
// urls passed over. A bad size or duration loses that value but keeps the entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, Didl,
    testing::Values(
        DidlCase{"jpeg_res_before_the_video_is_art",
                 didl(QStringLiteral("<item id=\"1\"><dc:title>Film</dc:title>%1%2</item>")
                          .arg(res(kJpeg, "http://h/1.jpg"),
                               res(kVideo, "http://h/1.mp4",
                                   " duration=\"1:30:00.000\" size=\"123456789\""))),
                 {with(item("1", "Film", "http://h/1.mp4", "video/mp4"),
                       [](DlnaEntry& e) {
                           // The image res stands first in the item, so simply taking the first
                           // res would play the picture.
                           e.art = url("http://h/1.jpg");
                           // 1:30:00 is 5400 s, or 5,400,000 ms. It comes from the video's own
                           // res, as does the size.
                           e.duration = milliseconds(5400000);
                           e.size = 123456789;
                       })}},
        DidlCase{"album_art_uri_comes_before_an_image_res",
                 didl(QStringLiteral("<item id=\"1\"><dc:title>Film</dc:title><upnp:albumArtURI>"
                                     " http://h/cover.png </upnp:albumArtURI>%1%2</item>")
                          .arg(res(kJpeg, "http://h/1.jpg"), res(kVideo, "http://h/1.mp4"))),
                 {with(item("1", "Film", "http://h/1.mp4", "video/mp4"),
                       [](DlnaEntry& e) { e.art = url("http://h/cover.png"); })}},
        DidlCase{"two_video_res_play_the_first",
                 didl(QStringLiteral("<item id=\"1\"><dc:title>Film</dc:title>%1%2</item>")
                          .arg(res(kVideo, "http://h/1080.mp4", " duration=\"0:00:10\""),
                               res("http-get:*:video/mp4:*", "http://h/480.mp4",
                                   " duration=\"0:00:20\""))),
                 {with(item("1", "Film", "http://h/1080.mp4", "video/mp4"),
                       [](DlnaEntry& e) { e.duration = milliseconds(10000); })}},
        DidlCase{"audio_only_and_mime_lower_cased",
                 didl(QStringLiteral("<item id=\"a\"><dc:title>Song</dc:title>%1</item>")
                          .arg(res("http-get:*:Audio/MPEG:*", "http://h/a.mp3"))),
                 {item("a", "Song", "http://h/a.mp3", "audio/mpeg")}},
        DidlCase{"protocol_content_format_is_lower_cased",
                 didl(QStringLiteral("<item id=\"v\"><dc:title>V</dc:title>%1</item>")
                          .arg(res("http-get:*:video/MP4:*", "http://h/v.mp4"))),
                 {item("v", "V", "http://h/v.mp4", "video/mp4")}},
        DidlCase{"image_only_is_left_out",
                 didl(QStringLiteral("<item id=\"p\"><dc:title>Photo</dc:title>%1</item>")
                          .arg(res(kJpeg, "http://h/p.jpg"))),
                 {}},
        DidlCase{"srt_res_wins_over_caption_info",
                 didl(QStringLiteral("<item id=\"1\"><dc:title>Film</dc:title>%1%2"
                                     "<sec:CaptionInfoEx sec:type=\"srt\">http://h/ex.srt"
                                     "</sec:CaptionInfoEx></item>")
                          .arg(res(kVideo, "http://h/1.mp4"),
                               res("http-get:*:text/srt:*", "http://h/res.srt"))),
                 {with(item("1", "Film", "http://h/1.mp4", "video/mp4"),
                       [](DlnaEntry& e) { e.subtitle = url("http://h/res.srt"); })}},
        DidlCase{"caption_info_when_caption_info_ex_is_empty",
                 didl(QStringLiteral("<item id=\"1\"><dc:title>Film</dc:title>%1"
                                     "<sec:CaptionInfoEx> </sec:CaptionInfoEx>"
                                     "<sec:CaptionInfo>http://h/c.srt</sec:CaptionInfo></item>")
                          .arg(res(kVideo, "http://h/1.mp4"))),
                 {with(item("1", "Film", "http://h/1.mp4", "video/mp4"),
                       [](DlnaEntry& e) { e.subtitle = url("http://h/c.srt"); })}},
        DidlCase{"untitled_entries_take_their_id",
                 didl(QStringLiteral("<container id=\"c9\"><dc:title> </dc:title></container>"
                                     "<item id=\"i9\">%1</item>")
                          .arg(res(kVideo, "http://h/9.mp4"))),
                 {with(DlnaEntry{},
                       [](DlnaEntry& e) {
                           e.id = QStringLiteral("c9");
                           // The title element is there but holds just a space. Blank counts as
                           // missing, so the id takes its place and the row still has something to
                           // show.
                           e.title = QStringLiteral("c9");
                           e.isContainer = true;
                       }),
                  item("i9", "i9", "http://h/9.mp4", "video/mp4")}},
        DidlCase{"container_keeps_art_only",
                 didl(QStringLiteral("<container id=\"c\" childCount=\"3\"><dc:title>Album"
                                     "</dc:title><upnp:albumArtURI>http://h/a.jpg"
                                     "</upnp:albumArtURI>%1</container>")
                          .arg(res(kVideo, "http://h/ignored.mp4"))),
                 {with(DlnaEntry{},
                       [](DlnaEntry& e) {
                           e.id = QStringLiteral("c");
                           e.title = QStringLiteral("Album");
                           // The container in this case has a video res as well. Its url and type
                           // stay unset, because a container is opened and not played.
                           e.isContainer = true;
                           e.art = url("http://h/a.jpg");
                       })}},
        DidlCase{"no_id_and_other_elements_are_skipped",
                 didl(QStringLiteral("<item><dc:title>No id</dc:title>%1</item><desc id=\"d\">x"
                                     "</desc><item id=\"ok\"><dc:title>Ok</dc:title>%1</item>")
                          .arg(res(kVideo, "http://h/1.mp4"))),
                 {item("ok", "Ok", "http://h/1.mp4", "video/mp4")}},
        DidlCase{
            "res_with_a_scheme_no_player_may_open_is_skipped",
            didl(QStringLiteral("<item id=\"1\"><dc:title>Film</dc:title>%1%2%3%4</item>")
                     .arg(res(kVideo, "file:///etc/passwd"), res(kVideo, "av://v4l2:/dev/video0"),
                          res("http-get:*:text/srt:*", "file:///home/me/.ssh/id"),
                          res(kVideo, "rtsp://h/live"))),
            {item("1", "Film", "rtsp://h/live", "video/mp4")}},
        DidlCase{"art_is_http_or_https_only",
                 didl(QStringLiteral("<item id=\"1\"><dc:title>Film</dc:title><upnp:albumArtURI>"
                                     "file:///etc/passwd</upnp:albumArtURI>%1%2%3</item>")
                          .arg(res(kJpeg, "ftp://h/a.jpg"), res(kJpeg, "https://h/b.jpg"),
                               res(kVideo, "http://h/1.mp4"))),
                 {with(item("1", "Film", "http://h/1.mp4", "video/mp4"),
                       [](DlnaEntry& e) { e.art = url("https://h/b.jpg"); })}},
        DidlCase{"caption_with_a_file_scheme_is_no_subtitle",
                 didl(QStringLiteral("<item id=\"1\"><dc:title>Film</dc:title>%1"
                                     "<sec:CaptionInfoEx>file:///etc/shadow</sec:CaptionInfoEx>"
                                     "</item>")
                          .arg(res(kVideo, "http://h/1.mp4"))),
                 {item("1", "Film", "http://h/1.mp4", "video/mp4")}},
        DidlCase{"size_of_a_5_gib_file_is_kept",
                 didl(QStringLiteral("<item id=\"1\"><dc:title>Big</dc:title>%1</item>")
                          .arg(res(kVideo, "http://h/big.mkv", " size=\"5368709120\""))),
                 {with(item("1", "Big", "http://h/big.mkv", "video/mp4"),
                       [](DlnaEntry& e) { e.size = 5368709120LL; })}},
        DidlCase{"bad_sizes_and_durations_never_drop_the_entry",
                 didl(QStringLiteral("<item id=\"1\"><dc:title>A</dc:title>%1</item>"
                                     "<item id=\"2\"><dc:title>B</dc:title>%2</item>")
                          .arg(res(kVideo, "http://h/1.mp4",
                                   " size=\"9223372036854775808\" duration=\"1:xx:00\""),
                               res(kVideo, "http://h/2.mp4", " size=\"-5\" duration=\"\""))),
                 {item("1", "A", "http://h/1.mp4", "video/mp4"),
                  item("2", "B", "http://h/2.mp4", "video/mp4")}},
        DidlCase{"res_without_protocol_info_or_url_is_ignored",
                 didl(QStringLiteral("<item id=\"1\"><dc:title>A</dc:title><res>http://h/x.mp4"
                                     "</res>%1%2</item>")
                          .arg(res(kVideo, " "), res("http-get:*", "http://h/y.mp4"))),
                 {}},
        DidlCase{"not_xml", QStringLiteral("<DIDL-Lite><item id=\"1\">"), {}}),
    testing_support::CaseName{});

// The type alone decides: audio/flac is audio, video/mp4 is not, and a container, which has no
// type, is not either. The items also lack a title, which must not drop them.
TEST(DidlAudio, AnAudioMimeTypeMakesAnAudioEntry) {
    const auto entries = Upnp::parseDidl(
        didl(QStringLiteral("<item id=\"a\">%1</item><item id=\"v\">%2</item><container "
                            "id=\"c\"/>")
                 .arg(res("http-get:*:audio/flac:*", "http://h/a.flac"),
                      res(kVideo, "http://h/v.mp4"))));
    // Stops the test before the indexing below could run past the end of a shorter list.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[0].isAudio());
    EXPECT_FALSE(entries[1].isAudio());
    EXPECT_FALSE(entries[2].isAudio());
}

// --- durations ---

struct DurationCase {
    // Text and expected milliseconds are both optional: a missing text is an input of its own,
    // apart from the empty one, and a missing result is distinct from a duration of zero.
    const char* name;
    std::optional<QString> text;
    std::optional<qint64> ms; // none: not a duration
    friend void PrintTo(const DurationCase& c, std::ostream* out) { *out << c.name; }
};

class Duration : public testing::TestWithParam<DurationCase> {};

// The two readers must agree on valid text and differ on the rest: readDuration() gives no value,
// while parseDuration() falls back to 0 ms. A caller that has to tell 0:00:00 from nonsense
// therefore needs readDuration().
TEST_P(Duration, ReadsHoursMinutesAndSecondsRoundedToMilliseconds) {
    EXPECT_EQ(Upnp::parseDuration(GetParam().text).count(), GetParam().ms.value_or(0));
    const auto read = Upnp::readDuration(GetParam().text);
    // The optional duration is turned into an optional number, so it can be compared with the
    // expected milliseconds and a failure prints plain numbers.
    EXPECT_EQ(read ? std::optional(read->count()) : std::nullopt, GetParam().ms);
}

// Exactly three parts are needed. Hours and minutes are whole numbers, while seconds may have a
// fraction or an exponent, so 0:00:1e1 is 10 s. 1:02:03.4567 is 3,723,456.7 ms and rounds to
// 3,723,457; the half in 5000.5 ms goes up to 5001. 2562047788015 hours are the most whose
// milliseconds fit in a signed 64-bit number, and one hour more gives no value instead of
// wrapping. Negative, infinite and NaN parts are refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, Duration,
    testing::Values(
        DurationCase{"zero", QStringLiteral("0:00:00"), 0},
        DurationCase{"minutes_and_seconds", QStringLiteral("0:45:07"), 2707000},
        DurationCase{"fraction_rounds_half_up", QStringLiteral("1:02:03.4567"), 3723457},
        DurationCase{"exact_half_rounds_up", QStringLiteral("0:00:05.0005"), 5001},
        DurationCase{"fraction_below_half_rounds_down", QStringLiteral("0:00:05.0004999"), 5000},
        DurationCase{"unpadded_parts", QStringLiteral("1:2:3"), 3723000},
        DurationCase{"trimmed", QStringLiteral(" \uFEFF0:00:05\n"), 5000},
        DurationCase{"plus_signs", QStringLiteral("+1:+0:+0"), 3600000},
        DurationCase{"exponent_seconds", QStringLiteral("0:00:1e1"), 10000},
        DurationCase{"largest_hours", QStringLiteral("2562047788015:00:00"),
                     2562047788015LL * 3600000},
        DurationCase{"two_parts", QStringLiteral("45:07"), std::nullopt},
        DurationCase{"four_parts", QStringLiteral("0:0:45:07"), std::nullopt},
        DurationCase{"empty", QString(), std::nullopt}, DurationCase{"none", std::nullopt, std::nullopt},
        DurationCase{"negative_hours", QStringLiteral("-1:00:00"), std::nullopt},
        DurationCase{"negative_minutes", QStringLiteral("0:-1:00"), std::nullopt},
        DurationCase{"negative_seconds", QStringLiteral("0:00:-1"), std::nullopt},
        DurationCase{"nan_seconds", QStringLiteral("0:00:nan"), std::nullopt},
        DurationCase{"infinite_seconds", QStringLiteral("0:00:inf"), std::nullopt},
        DurationCase{"huge_seconds", QStringLiteral("0:00:1e300"), std::nullopt},
        DurationCase{"overflowing_hours", QStringLiteral("2562047788016:00:00"), std::nullopt},
        DurationCase{"hours_past_64_bits", QStringLiteral("99999999999999999999:00:00"), std::nullopt},
        DurationCase{"fractional_minutes", QStringLiteral("0:1.5:00"), std::nullopt},
        DurationCase{"letters", QStringLiteral("a:b:c"), std::nullopt}),
    testing_support::CaseName{});

// Minutes and seconds have two digits, hours as many as they need. Fractions are cut and not
// rounded: 3,725,900 ms is 3725.9 s and gives 1:02:05, not 1:02:06. So a duration that is written
// and read back can lose up to 999 ms. Negative input is treated as zero, so no minus sign is ever
// written for it.
TEST(FormatDuration, WritesUnpaddedHoursAndDropsFractions) {
    EXPECT_EQ(Upnp::formatDuration(milliseconds(3600000)), QStringLiteral("1:00:00"));
    EXPECT_EQ(Upnp::formatDuration(milliseconds(36005000)), QStringLiteral("10:00:05"));
    EXPECT_EQ(Upnp::formatDuration(milliseconds(42000)), QStringLiteral("0:00:42"));
    EXPECT_EQ(Upnp::formatDuration(milliseconds(3725900)), QStringLiteral("1:02:05"));
    EXPECT_EQ(Upnp::formatDuration(milliseconds(0)), QStringLiteral("0:00:00"));
    EXPECT_EQ(Upnp::formatDuration(milliseconds(-5000)), QStringLiteral("0:00:00"));
}

// --- the media description of a cast ---

TEST(MediaDescription, IsOneItemInAttributeOrderWithoutDeclarationOrWhitespace) {
    // The whole text is compared, so a change of attribute order, an added XML declaration or a
    // line break between elements fails here, even where an XML parser would see no difference.
    // The title has an ampersand and angle brackets to show that it is escaped as element text.
    EXPECT_EQ(
        Upnp::didlFor(QUrl(QStringLiteral("http://10.0.0.2:8200/MediaItems/22.ogg")),
                      QStringLiteral("audio/ogg"), QStringLiteral("Rhythm & Blues <live>")),
        QStringLiteral("<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
                       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                       "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\">"
                       "<item id=\"0\" parentID=\"-1\" restricted=\"1\">"
                       "<dc:title>Rhythm &amp; Blues &lt;live&gt;</dc:title>"
                       "<upnp:class>object.item.audioItem.musicTrack</upnp:class>"
                       "<res protocolInfo=\"http-get:*:audio/ogg:DLNA.ORG_OP=01;DLNA.ORG_CI=0;"
                       "DLNA.ORG_FLAGS=01700000000000000000000000000000\">"
                       "http://10.0.0.2:8200/MediaItems/22.ogg</res></item></DIDL-Lite>"));
}

// An audio type gives the music track class, and both other types tried here give the video class,
// among them a playlist type that does not begin with "video/".
TEST(MediaDescription, ClassFollowsTheMimeType) {
    const QUrl where(QStringLiteral("http://h/x"));
    // The brackets around the class make the search match the full element text, so a longer class
    // that merely begins the same way would not pass. The null title shows that a description is
    // still built without one.
    EXPECT_TRUE(Upnp::didlFor(where, QStringLiteral("audio/flac"), QString())
                    .contains(QStringLiteral(">object.item.audioItem.musicTrack<")));
    for (const char* mime : {"video/x-matroska", "application/vnd.apple.mpegurl"}) {
        EXPECT_TRUE(Upnp::didlFor(where, QString::fromLatin1(mime), QString())
                        .contains(QStringLiteral(">object.item.videoItem<")))
            << mime;
    }
}

// The title is escaped once as text in the description, and the description again as an argument
// of the SOAP call. The title already holds a literal "&amp;", which would come back as a bare
// ampersand if either level were left out or undone twice.
TEST(MediaDescription, ATitleSurvivesBothLevelsOfEscaping) {
    const QString title = QStringLiteral("Rhythm & Blues <live> \"&amp;\"");
    const QString metadata =
        Upnp::didlFor(QUrl(QStringLiteral("http://h/a.ogg")), QStringLiteral("audio/ogg"), title);
    const QString envelope =
        Upnp::soapEnvelope(QStringLiteral("urn:schemas-upnp-org:service:AVTransport:1"),
                           QStringLiteral("SetAVTransportURI"),
                           {{QStringLiteral("InstanceID"), QStringLiteral("0")},
                            {QStringLiteral("CurrentURI"), QStringLiteral("http://h/a.ogg")},
                            {QStringLiteral("CurrentURIMetaData"), metadata}});
    // Parsing the envelope undoes the outer level, so the argument's content must equal the
    // description character for character. Reading that content as DIDL-Lite then undoes the inner
    // level and has to give the first title back.
    const auto root = XmlDocument::parse(envelope);
    ASSERT_TRUE(root);
    const auto sent = root->firstDescendant(QStringLiteral("CurrentURIMetaData"));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->content(), metadata);
    const auto entries = Upnp::parseDidl(sent->content());
    // The description also has to be one that this code's own parser accepts as a playable item,
    // or the list would be empty and have no title to compare.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].title, title);
}

} // namespace
