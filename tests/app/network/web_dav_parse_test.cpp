#include "app/network/web_dav.h"

#include "parse_cost.h"
#include "support/case_name.h"
#include "xml_attacks.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

namespace {

QString fixture(const char* name) {
    QFile file(QStringLiteral(NETWORK_FIXTURES "/multistatus/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << name;
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// One line per entry: "name | uri | dir or file | size or -".
QStringList describe(const QList<WebDavEntry>& entries) {
    QStringList lines;
    for (const WebDavEntry& entry : entries) {
        lines.append(QStringList{entry.name, entry.uri.toString(QUrl::FullyEncoded),
                                 entry.isDir ? QStringLiteral("dir") : QStringLiteral("file"),
                                 entry.size ? QString::number(*entry.size) : QStringLiteral("-")}
                         .join(QStringLiteral(" | ")));
    }
    return lines;
}

struct ParseUrlCase {
    const char* name;
    QString text;
    std::optional<QString> url;
};

const ParseUrlCase kParseUrlCases[] = {
    {"BareHostAndFolderGetHttpAndASlash", QStringLiteral("  nas.local/dav "),
     QStringLiteral("http://nas.local/dav/")},
    {"BareHostGetsARootPath", QStringLiteral("nas.local"), QStringLiteral("http://nas.local/")},
    {"HttpsWithPortKept", QStringLiteral("https://nas.local:5006/remote.php/dav/files/me"),
     QStringLiteral("https://nas.local:5006/remote.php/dav/files/me/")},
    {"SchemeAndHostInCapitals", QStringLiteral("HTTP://NAS.Local/Dav/"),
     QStringLiteral("http://nas.local/Dav/")},
    {"TrimsByteOrderMarkAndIdeographicSpace", QStringLiteral("\uFEFFnas.local/a\u3000"),
     QStringLiteral("http://nas.local/a/")},
    {"SpaceInThePathIsEncoded", QStringLiteral("nas.local/My Files"),
     QStringLiteral("http://nas.local/My%20Files/")},
    {"EncodedPathKeptAsTyped", QStringLiteral("http://nas.local/a%2Fb"),
     QStringLiteral("http://nas.local/a%2Fb/")},
    {"UserInfoIsDropped", QStringLiteral("https://alice:secret@nas.local/dav/"),
     QStringLiteral("https://nas.local/dav/")},
    {"UserInfoWithoutSchemeIsDropped", QStringLiteral("alice:secret@nas.local/dav"),
     QStringLiteral("http://nas.local/dav/")},
    {"Ipv6Host", QStringLiteral("http://[::1]:8080/dav"), QStringLiteral("http://[::1]:8080/dav/")},
    {"FtpRefused", QStringLiteral("ftp://nas.local/dav/"), std::nullopt},
    {"FileRefused", QStringLiteral("file:///srv/dav/"), std::nullopt},
    {"NoHostRefused", QStringLiteral("http:///dav/"), std::nullopt},
    {"BadPortRefused", QStringLiteral("nas.local:99999/dav"), std::nullopt},
    {"ScriptRefused", QStringLiteral("javascript:alert(1)"), std::nullopt},
    {"EmptyRefused", QStringLiteral(" \t "), std::nullopt},
};

class WebDavParseUrl : public ::testing::TestWithParam<ParseUrlCase> {};

TEST_P(WebDavParseUrl, GivesAFolderAddressOrNone) {
    const std::optional<QUrl> url = WebDavServer::parseUrl(GetParam().text);
    ASSERT_EQ(url.has_value(), GetParam().url.has_value());
    if (url) {
        EXPECT_EQ(url->toString(QUrl::FullyEncoded), *GetParam().url);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WebDavParseUrl, ::testing::ValuesIn(kParseUrlCases),
                         testing_support::CaseName{});

struct HeadersCase {
    const char* name;
    QString user;
    QString pass;
    std::optional<QString> authorization;
};

const HeadersCase kHeadersCases[] = {
    {"NoLoginNoHeader", QString(), QString(), std::nullopt},
    {"UserAndPassword", QStringLiteral("alice"), QStringLiteral("wonder land"),
     QStringLiteral("Basic YWxpY2U6d29uZGVyIGxhbmQ=")},
    {"OnlyAPasswordKeepsTheColon", QString(), QStringLiteral("pw"), QStringLiteral("Basic OnB3")},
    {"OnlyAUser", QStringLiteral("bob"), QString(), QStringLiteral("Basic Ym9iOg==")},
    {"Utf8Bytes", QStringLiteral("jürgen"), QStringLiteral("pässwort"),
     QStringLiteral("Basic asO8cmdlbjpww6Rzc3dvcnQ=")},
};

class WebDavHeaders : public ::testing::TestWithParam<HeadersCase> {};

TEST_P(WebDavHeaders, GiveBasicAuthorisationForAnyLogin) {
    WebDavServer server;
    server.url = QUrl(QStringLiteral("http://nas.local/"));
    server.user = GetParam().user;
    server.pass = GetParam().pass;
    const WebDavServer::Headers headers = server.headers();
    if (!GetParam().authorization) {
        EXPECT_TRUE(headers.isEmpty());
        return;
    }
    EXPECT_EQ(headers.keys(), QStringList{QStringLiteral("authorization")});
    EXPECT_EQ(headers.value(QStringLiteral("authorization")), *GetParam().authorization);
}

INSTANTIATE_TEST_SUITE_P(Cases, WebDavHeaders, ::testing::ValuesIn(kHeadersCases),
                         testing_support::CaseName{});

struct MultistatusCase {
    const char* name;
    const char* fixture;
    const char* folder;
    QStringList entries;
};

const MultistatusCase kMultistatusCases[] = {
    {"RcloneRootWithPathHrefsAndDisplayNames",
     "rclone_root.xml",
     "http://127.0.0.1:8080/",
     {QStringLiteral("Movies | http://127.0.0.1:8080/Movies/ | dir | -"),
      QStringLiteral("A% clip.mkv | http://127.0.0.1:8080/A%25%20clip.mkv | file | 0"),
      QStringLiteral("b song.mp3 | http://127.0.0.1:8080/b%20song.mp3 | file | 3145728")}},
    {"ApachePrefixesAndEmptyDisplayNamesOfA404Propstat",
     "apache_folder.xml",
     "http://h.example/dav/od%64/",
     {QStringLiteral("Season 1 | http://h.example/dav/odd/Season%201/ | dir | -"),
      QStringLiteral("100% a%20b #1?.mp3 | http://h.example/dav/odd/100%25%20a%2520b%20%231%3F.mp3"
                     " | file | 12")}},
    {"TheFolderItselfWithoutSlashOrEncodedDifferentlyIsLeftOut",
     "self_hrefs.xml",
     "http://nas.example/dav/Films%20HD/",
     {QStringLiteral("Extras | http://nas.example/dav/Films%20HD/Extras/ | dir | -"),
      QStringLiteral("notes.txt | http://nas.example/dav/Films%20HD/notes.txt | file | -"),
      QStringLiteral("Trailer | http://nas.example/dav/Films%20HD/trailer.mp4 | file | 2048")}},
    {"HrefsToAnotherOriginAreLeftOut",
     "other_origins.xml",
     "http://nas.example/dav/",
     {QStringLiteral("kept.mp4 | http://nas.example/dav/kept.mp4 | file | -"),
      QStringLiteral("login.mp4 | http://nas.example/dav/login.mp4 | file | -"),
      QStringLiteral("same.mp4 | http://nas.example:80/dav/same.mp4 | file | -"),
      QStringLiteral("top.mp4 | http://nas.example/top.mp4 | file | -")}},
    {"FoldersFirstThenNamesIgnoringCase",
     "sort.xml",
     "http://h.example/",
     {QStringLiteral("b-folder | http://h.example/b-folder/ | dir | -"),
      QStringLiteral("C-folder | http://h.example/C-folder/ | dir | -"),
      QStringLiteral("A-file | http://h.example/A-file | file | -"),
      QStringLiteral("a-file | http://h.example/a-file | file | -")}},
};

class WebDavMultistatus : public ::testing::TestWithParam<MultistatusCase> {};

TEST_P(WebDavMultistatus, GivesTheFolderEntries) {
    const QList<WebDavEntry> entries =
        WebDav::parse(fixture(GetParam().fixture), QUrl(QString::fromUtf8(GetParam().folder)));
    EXPECT_EQ(describe(entries), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(Cases, WebDavMultistatus, ::testing::ValuesIn(kMultistatusCases),
                         testing_support::CaseName{});

struct NotWebDavCase {
    const char* name;
    const char* fixture;
};

const NotWebDavCase kNotWebDavCases[] = {
    {"NotXml", "not_xml.txt"},
    {"BillionLaughsIsRefusedForItsDtd", "billion_laughs.xml"},
    {"AnExternalEntityIsRefusedForItsDtd", "external_entity.xml"},
    {"AWideEntityIsRefusedForItsDtd", "wide_entity.xml"},
    {"NestedResponses", "nested_responses.xml"},
    {"APropertyPastTheDepthBound", "deep_property.xml"},
};

class WebDavNotXml : public ::testing::TestWithParam<NotWebDavCase> {};

TEST_P(WebDavNotXml, FailsAsNotWebDav) {
    try {
        WebDav::parse(fixture(GetParam().fixture), QUrl(QStringLiteral("http://h.example/dav/")));
        FAIL() << "parsed";
    } catch (const WebDavException& error) {
        EXPECT_EQ(error.error(), WebDavError::notWebDav);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WebDavNotXml, ::testing::ValuesIn(kNotWebDavCases),
                         testing_support::CaseName{});

TEST(WebDavParse, AnEmptyBodyIsNotWebDav) {
    EXPECT_THROW(WebDav::parse(QString(), QUrl(QStringLiteral("http://h.example/"))),
                 WebDavException);
}

// A multistatus around the given responses, without a declaration (so a DOCTYPE may go first).
QString multistatus(const QString& responses) {
    return QStringLiteral("<d:multistatus xmlns:d=\"DAV:\">%1</d:multistatus>").arg(responses);
}

// A response for a file whose prop holds a property nested the given number of elements deep.
QString responseWithDeepProperty(int nesting) {
    return QStringLiteral("<d:response><d:href>/dav/a.mp4</d:href><d:propstat><d:prop>%1%2"
                          "</d:prop></d:propstat></d:response>")
        .arg(QStringLiteral("<x:p xmlns:x=\"urn:x\">").repeated(nesting),
             QStringLiteral("</x:p>").repeated(nesting));
}

QString nestedResponses(int count) {
    return QStringLiteral("<d:response><d:href>/dav/a.mp4</d:href>").repeated(count) +
           QStringLiteral("</d:response>").repeated(count);
}

// Bodies are built when their test runs: each test runs in a process of its own.
struct HostileCase {
    const char* name;
    QString (*body)();
    friend void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }
};

const HostileCase kHostileCases[] = {
    {"WideEntity",
     [] {
         return upnp_test::wideEntity(
             QStringLiteral("d:multistatus"),
             multistatus(QStringLiteral("<d:response><d:href>/dav/a.mp4</d:href><d:propstat>"
                                        "<d:prop><d:displayname>&payload;</d:displayname>"
                                        "</d:prop></d:propstat></d:response>")));
     }},
    {"ResponseInsideAResponse", [] { return multistatus(nestedResponses(2)); }},
    {"SixtyThousandNestedResponses", [] { return multistatus(nestedResponses(60000)); }},
    {"SixtyThousandNestedProperties", [] { return multistatus(responseWithDeepProperty(60000)); }},
    // Four elements down to the prop, then the property: 65 deep.
    {"OneElementPastTheDepthBound", [] { return multistatus(responseWithDeepProperty(61)); }},
};

class WebDavHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(WebDavHostile, FailsAsNotWebDavAtOnceAndWithoutGrowth) {
    const QString body = GetParam().body();
    std::optional<WebDavError> error;
    const testing_support::ParseCost cost = testing_support::costOf([&] {
        try {
            WebDav::parse(body, QUrl(QStringLiteral("http://h.example/dav/")));
        } catch (const WebDavException& failure) {
            error = failure.error();
        }
    });
    EXPECT_EQ(error, WebDavError::notWebDav);
    EXPECT_LT(cost.milliseconds, testing_support::kHostileTimeLimitMs);
    EXPECT_LT(cost.peakGrowth, testing_support::kHostileGrowthLimit);
}

INSTANTIATE_TEST_SUITE_P(Cases, WebDavHostile, ::testing::ValuesIn(kHostileCases),
                         testing_support::CaseName{});

TEST(WebDavParse, APropertyAtTheDepthBoundStillLists) {
    EXPECT_EQ(describe(WebDav::parse(multistatus(responseWithDeepProperty(60)),
                                     QUrl(QStringLiteral("http://h.example/dav/")))),
              QStringList{QStringLiteral("a.mp4 | http://h.example/dav/a.mp4 | file | -")});
}

TEST(WebDavError, PrintsAsTheClassNameAndTheReason) {
    EXPECT_STREQ(WebDavException(WebDavError::notFound).what(), "WebDavException: notFound");
}

} // namespace
