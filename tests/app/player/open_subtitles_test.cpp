// The OpenSubtitles client: query cleaning, the search answer, the download names and links,
// and the requests against a local stand-in of the service (statuses, time limits, size caps,
// headers, the query's encoding), and the API key over an in-memory credential store.

#include "app/player/open_subtitles.h"
#include "app/player/subtitle_exception.h"
#include "app/player/subtitle_names.h"

#include "tests/app/player/fake_open_subtitles.h"

#include "support/case_name.h"
#include "support/fake_credential_store.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace player_test {
namespace {

using namespace std::chrono_literals;
using testing_support::CaseName;
using testing_support::runTask;
namespace keys = subtitle_names::open_subtitles;

// ---- the query ----

struct QueryCase {
    const char* name;
    const char* title;
    const char* query;
};

class CleanQuery : public ::testing::TestWithParam<QueryCase> {};

// The title is cut down to words worth searching. In the first row the dots become spaces, and
// from 1080p on nothing is left, not even the group GRP or the extension, which gives "The Movie
// 2019". A name made of nothing but a tag ends as an empty query.
TEST_P(CleanQuery, GivesTheTitlesSearchWords) {
    EXPECT_EQ(OpenSubtitles::cleanQuery(QString::fromUtf8(GetParam().title)),
              QString::fromUtf8(GetParam().query));
}

// The last argument names the tests. googletest wants those names unique within the suite and made
// of letters, digits and underscores, so a new row's name has to keep to that too.
INSTANTIATE_TEST_SUITE_P(
    Titles, CleanQuery,
    ::testing::Values(
        QueryCase{"ReleaseName", "The.Movie.2019.1080p.BluRay.x264-GRP.mkv", "The Movie 2019"},
        QueryCase{"BracketsAndTag", "[Group] Show Name - 01 (720p).mkv", "Show Name - 01"},
        QueryCase{"OnlyATag", "1080p.mkv", ""},
        QueryCase{"PathAndUnderscores", "/videos/My_Home__Video.mp4", "My Home Video"},
        QueryCase{"TagCaseIgnored", "Movie {Extended} HEVC 10bit.mkv", "Movie"},
        QueryCase{"TagInsideAWordStays", "xBluRay.mkv", "xBluRay"},
        // The tag's word boundary is ASCII: an accented letter before it is no word letter.
        QueryCase{"AsciiBoundary", "Pel\u00edhdr.mkv", "Pel\u00ed"},
        // White space is Unicode's: the no-break space collapses.
        QueryCase{"UnicodeSpaces", "Sh\u00f6w\u00a0\u00a0Name.mkv", "Sh\u00f6w Name"},
        QueryCase{"NoExtension", "Title", "Title"},
        QueryCase{"HiddenFileKeepsItsName", ".hidden", "hidden"}),
    CaseName{});

// ---- the search answer ----

QString hit(const char* attributes) {
    // The text is pasted in as raw JSON, unchecked, so a caller can also give attributes of a
    // wrong kind, such as a bare string in place of an object.
    return QStringLiteral(R"({"attributes":%1})").arg(QString::fromUtf8(attributes));
}

// Two hits h1 and h2 give {"total_count":2,"data":[h1,h2]}. The count is filled in first and the
// hits last, so a percent sign followed by a digit inside a hit is not taken for a place marker.
QString answer(const QStringList& hits) {
    return QStringLiteral(R"({"total_count":%1,"data":[%2]})")
        .arg(hits.size())
        .arg(hits.join(QLatin1Char(',')));
}

// A hit is named by its trimmed release, else by its trimmed file name, else by "#" and the file
// id. Blank text counts as missing: id 3 has a release of two spaces and an empty file name, and
// becomes "#3". Null is accepted like a missing field, as id 5 shows.
TEST(ParseSearch, NamesEachHitAndSortsTheMostDownloadedFirst) {
    const QList<SubtitleResult> hits = OpenSubtitles::parseSearch(answer({
        hit(R"({"release":" Movie.2019 ","download_count":12.9,"files":[{"file_id":1,"file_name":"a.srt"}]})"),
        hit(R"({"release":"","files":[{"file_id":2,"file_name":" b.srt "}]})"),
        hit(R"({"release":"  ","files":[{"file_id":3,"file_name":""}],"download_count":300})"),
        hit(R"({"files":[{"file_id":4}],"download_count":40,"language":"en"})"),
        hit(R"({"release":null,"file_name":null,"files":[{"file_id":5,"file_name":null}]})"),
    }));
    // The order is 300, 40, 12, 0, 0. The count 12.9 loses its fraction, a missing count is 0, and
    // the two hits with 0 keep the order they had in the answer, 2 before 5.
    EXPECT_EQ(hits, (QList<SubtitleResult>{
                        {3, QStringLiteral("#3"), 300},
                        {4, QStringLiteral("#4"), 40},
                        {1, QStringLiteral("Movie.2019"), 12},
                        {2, QStringLiteral("b.srt"), 0},
                        {5, QStringLiteral("#5"), 0},
                    }));
}

// Ten elements go in and one hit comes out. The first nine fail at successive depths: no object,
// no attributes, attributes that are text, no usable files list, a file that is no object, and a
// file_id that is text, fractional or missing. Such an element is passed over without spoiling the
// rest of the answer.
TEST(ParseSearch, SkipsElementsWithoutAUsableFile) {
    const QList<SubtitleResult> hits = OpenSubtitles::parseSearch(answer({
        QStringLiteral("7"),
        QStringLiteral(R"({"id":"1"})"),
        hit(R"("text")"),
        hit(R"({"files":[]})"),
        hit(R"({"files":"x"})"),
        hit(R"({"files":[7]})"),
        hit(R"({"files":[{"file_id":"8"}]})"),
        hit(R"({"files":[{"file_id":8.5}]})"),
        hit(R"({"files":[{"name":"x"}]})"),
        hit(R"({"release":"kept","files":[{"file_id":10},{"file_id":11}]})"),
    }));
    // The last hit has two files, and the first one, 10, stands for it; file 11 gives no hit of
    // its own.
    EXPECT_EQ(hits, (QList<SubtitleResult>{{10, QStringLiteral("kept"), 0}}));
}

// Two suites share this row type. In ParseSearchEmpty the body is the whole answer, in
// ParseSearchWrongKinds it is the attributes of one hit.
struct EmptyCase {
    const char* name;
    const char* body;
};

class ParseSearchEmpty : public ::testing::TestWithParam<EmptyCase> {};

// A body that is no JSON, or has no list under "data", counts as an answer without hits. It does
// not throw, unlike the wrong kinds in the next suite.
TEST_P(ParseSearchEmpty, GivesNoHits) {
    EXPECT_TRUE(OpenSubtitles::parseSearch(QString::fromUtf8(GetParam().body)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Bodies, ParseSearchEmpty,
                         ::testing::Values(EmptyCase{"NotJson", "<html>busy</html>"},
                                           EmptyCase{"Empty", ""}, EmptyCase{"TopLevelList", "[]"},
                                           EmptyCase{"NoData", R"({"total_count":0})"},
                                           EmptyCase{"DataNotAList", R"({"data":{}})"},
                                           EmptyCase{"EmptyData", R"({"data":[]})"}),
                         CaseName{});

class ParseSearchWrongKinds : public ::testing::TestWithParam<EmptyCase> {};

// A good hit stands before the bad one, so the throw shows that the good one is lost with it. A
// file_id of a wrong kind merely skips its element, but a release, file_name, language or
// download_count of a wrong kind ends the parse.
TEST_P(ParseSearchWrongKinds, FailTheWholeParse) {
    const QString body =
        answer({hit(R"({"release":"fine","files":[{"file_id":1}]})"), hit(GetParam().body)});
    EXPECT_THROW(OpenSubtitles::parseSearch(body), SubtitleParseError);
}

// The language is checked as well, although the results compared in these tests hold just an id, a
// name and a count.
INSTANTIATE_TEST_SUITE_P(
    Values, ParseSearchWrongKinds,
    ::testing::Values(EmptyCase{"ReleaseNumber", R"({"release":5,"files":[{"file_id":2}]})"},
                      EmptyCase{"FileNameList", R"({"files":[{"file_id":2,"file_name":[]}]})"},
                      EmptyCase{"LanguageObject", R"({"language":{},"files":[{"file_id":2}]})"},
                      EmptyCase{"CountText", R"({"download_count":"7","files":[{"file_id":2}]})"}),
    CaseName{});

// ---- download names and links ----

struct NameCase {
    const char* name;
    // A JSON value rather than a string, so that rows can also give a missing name or a number.
    QJsonValue fileName;
    const char* saved;
};

class DownloadName : public ::testing::TestWithParam<NameCase> {};

// The last path segment is kept, so a name from the service cannot lead out of the folder:
// "../../.bashrc" is saved as "123-.bashrc.srt". A trailing slash is passed over, and a name
// without the .srt ending gets it.
TEST_P(DownloadName, IsTheIdAndTheFilesLastSegment) {
    EXPECT_EQ(OpenSubtitles::downloadName(123, GetParam().fileName),
              QString::fromUtf8(GetParam().saved));
}

// The last four rows leave no usable name: missing, empty, nothing but dots after the slash, or
// not text. They fall back to "subtitle-" and the id, which gives "123-subtitle-123.srt".
INSTANTIATE_TEST_SUITE_P(
    Names, DownloadName,
    ::testing::Values(
        NameCase{"Plain", QJsonValue(QStringLiteral("Movie.srt")), "123-Movie.srt"},
        NameCase{"Folders", QJsonValue(QStringLiteral("a/b/x.srt")), "123-x.srt"},
        NameCase{"UpwardFolders", QJsonValue(QStringLiteral("../../.bashrc")), "123-.bashrc.srt"},
        NameCase{"TrailingSlash", QJsonValue(QStringLiteral("subs/en/")), "123-en.srt"},
        NameCase{"NoExtension", QJsonValue(QStringLiteral("Movie")), "123-Movie.srt"},
        NameCase{"Missing", QJsonValue(QJsonValue::Undefined), "123-subtitle-123.srt"},
        NameCase{"Empty", QJsonValue(QString()), "123-subtitle-123.srt"},
        NameCase{"OnlyDots", QJsonValue(QStringLiteral("a/..")), "123-subtitle-123.srt"},
        NameCase{"NotText", QJsonValue(5), "123-subtitle-123.srt"}),
    CaseName{});

// The base is the service address written to the settings before the link is judged, since the
// verdict depends on both.
struct LinkCase {
    const char* name;
    const char* base;
    const char* link;
    bool allowed;
};

class FetchAllowed : public ::testing::TestWithParam<LinkCase> {
protected:
    testing_support::TemporaryPreferences prefs;
};

// An https link with a host is taken. Plain http is refused while the service itself is reached
// over https, and taken when the set address is plain http, as with a local test server. Other
// schemes are refused whatever the base is.
TEST_P(FetchAllowed, TakesOnlyWebLinksOfTheServicesKind) {
    prefs->setString(QString::fromLatin1(keys::addressKey), QString::fromUtf8(GetParam().base));
    EXPECT_EQ(OpenSubtitles::fetchAllowed(QUrl(QString::fromUtf8(GetParam().link))),
              GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Links, FetchAllowed,
    ::testing::Values(
        LinkCase{"Https", "https://api.opensubtitles.com", "https://dl.example/x.srt", true},
        LinkCase{"PlainHttpFromTheService", "https://api.opensubtitles.com",
                 "http://dl.example/x.srt", false},
        LinkCase{"PlainHttpFromATestServer", "http://127.0.0.1:8080", "http://127.0.0.1/x", true},
        LinkCase{"File", "http://127.0.0.1:8080", "file:///home/user/.ssh/id_rsa", false},
        LinkCase{"Data", "http://127.0.0.1:8080", "data:text/plain,hello", false},
        LinkCase{"Resource", "http://127.0.0.1:8080", "qrc:/Vexalune/Mirandel.qml", false},
        LinkCase{"Ftp", "https://api.opensubtitles.com", "ftp://dl.example/x.srt", false},
        LinkCase{"NoHost", "https://api.opensubtitles.com", "https:///x.srt", false}),
    CaseName{});

// The address is read from the settings again at each of the three calls, so a change takes effect
// at once. A value that is no web address, here a file URL, is passed over in favour of the public
// service.
TEST(BaseAddress, IsThePublicServiceUnlessAWebAddressIsSet) {
    testing_support::TemporaryPreferences prefs;
    EXPECT_EQ(OpenSubtitles::baseAddress(), QUrl(QStringLiteral("https://api.opensubtitles.com")));
    prefs->setString(QString::fromLatin1(keys::addressKey), QStringLiteral("file:///tmp"));
    EXPECT_EQ(OpenSubtitles::baseAddress(), QUrl(QStringLiteral("https://api.opensubtitles.com")));
    prefs->setString(QString::fromLatin1(keys::addressKey), QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(OpenSubtitles::baseAddress(), QUrl(QStringLiteral("http://127.0.0.1:9")));
}

// ---- against the local service ----

class OpenSubtitlesService : public ::testing::Test {
protected:
    // Points the client at the local service and puts its key into the in-memory store, so that a
    // test starts from a state in which a search succeeds.
    void SetUp() override {
        // A fatal failure here leaves SetUp and skips the test's body, but googletest still runs
        // TearDown.
        ASSERT_TRUE(folder.isValid());
        prefs->setString(QString::fromLatin1(keys::addressKey), service.address());
        keychain.secrets.insert(QString::fromLatin1(keys::credentialKey),
                                QString::fromLatin1(FakeOpenSubtitles::kKey));
        OpenSubtitles::setCredentialStoreForTesting(&keychain);
        OpenSubtitlesLimits limits;
        // Short enough that an answer stalling for 5 s runs into them, while a local answer still
        // has ample time.
        limits.open = limits.downloadOpen = 400ms;
        limits.head = limits.downloadHead = 400ms;
        limits.body = limits.downloadWrite = 400ms;
        // 64 KiB is 65536 bytes and 128 KiB is 131072. The tests of the caps send 65 KiB and 200
        // KiB, so a change here has to keep those above the limits.
        limits.maxAnswer = 64 * 1024;
        limits.maxDownload = 128 * 1024;
        OpenSubtitles::setLimitsForTesting(limits);
        OpenSubtitles::setSubtitlesFolderForTesting(subtitles());
        // The default answer is a single hit with file id 1. Tests that need another search answer
        // set it over this one.
        service.setSearch(FakeAnswer{
            .body = answer({hit(R"({"release":"Movie","files":[{"file_id":1}]})")}).toUtf8()});
    }
    // The replacements are set through static functions, so they would last into the next test.
    // The members are destroyed after TearDown, so the pointer to the keychain has to be withdrawn
    // here, while it still points to a live object.
    void TearDown() override {
        OpenSubtitles::setCredentialStoreForTesting(nullptr);
        OpenSubtitles::setLimitsForTesting(std::nullopt);
        OpenSubtitles::setSubtitlesFolderForTesting(QString());
    }

    // SetUp does not create this folder, so a download that saves a file has to make it first. It
    // lies inside the temporary folder and goes with it.
    QString subtitles() const { return QDir(folder.path()).filePath(QStringLiteral("subtitles")); }

    // The reason the task failed with, or none when it succeeded.
    template <class T> std::optional<SubtitleError> failure(QCoro::Task<T> task) {
        // The task's result is dropped, as just the outcome matters here. An exception of another
        // type is not caught and fails the test.
        try {
            runTask(std::move(task), 10s);
        } catch (const SubtitleException& error) {
            return error.error();
        }
        return std::nullopt;
    }

    // Prepares both steps of a download: the answer that carries the link and the name, and the
    // file behind that link. With id 123 the default name "a/b/x.srt" is saved as "123-x.srt".
    void serveFile(const QByteArray& body, const QString& name = QStringLiteral("a/b/x.srt")) {
        service.setDownload(
            FakeAnswer{.body = FakeOpenSubtitles::downloadAnswer(
                           service.fileUrl(QStringLiteral("x.srt")).toString(), name)});
        service.setFile(FakeAnswer{.body = body, .contentType = "application/x-subrip"});
    }

    testing_support::TemporaryPreferences prefs;
    testing_support::FakeCredentialStore keychain;
    FakeOpenSubtitles service;
    QTemporaryDir folder;
};

struct StatusCase {
    const char* name;
    int status;
    // None means that the search is expected to succeed.
    std::optional<SubtitleError> error;
};

// The fixture already derives from googletest's Test, and TestWithParam would bring in a second
// one. WithParamInterface adds the parameter alone.
class StatusTable : public OpenSubtitlesService,
                    public ::testing::WithParamInterface<StatusCase> {};

// The body is the same valid, empty answer for every row, so the status alone decides the outcome.
TEST_P(StatusTable, GivesTheReasonOfTheStatus) {
    service.setSearch(FakeAnswer{.status = GetParam().status, .body = R"({"data":[]})"});
    EXPECT_EQ(failure(OpenSubtitles::search(QStringLiteral("movie"), QStringLiteral("en"))),
              GetParam().error);
}

// 401 and 403 blame the key, 406 and 429 the quota. The remaining error rows, 404 among them, are
// reported as network failures.
INSTANTIATE_TEST_SUITE_P(Statuses, StatusTable,
                         ::testing::Values(StatusCase{"Ok", 200, std::nullopt},
                                           StatusCase{"BadRequest", 400, SubtitleError::network},
                                           StatusCase{"Unauthorized", 401, SubtitleError::badKey},
                                           StatusCase{"Forbidden", 403, SubtitleError::badKey},
                                           StatusCase{"NotFound", 404, SubtitleError::network},
                                           StatusCase{"NotAcceptable", 406, SubtitleError::quota},
                                           StatusCase{"TooMany", 429, SubtitleError::quota},
                                           StatusCase{"ServerError", 500, SubtitleError::network},
                                           StatusCase{"Unavailable", 503, SubtitleError::network}),
                         CaseName{});

TEST_F(OpenSubtitlesService, SearchSendsTheKeyAndEncodesEachComponent) {
    const QList<SubtitleResult> hits = runTask(
        OpenSubtitles::search(QStringLiteral("C++ & Friends/2 = ?"), QStringLiteral("ZH-CN")));
    EXPECT_EQ(hits, (QList<SubtitleResult>{{1, QStringLiteral("Movie"), 0}}));
    const QList<SeenRequest> seen = service.requests();
    // Fatal, because the lines below index the first request and would read past the end of an
    // empty list.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/api/v1/subtitles");
    // Lower case, in that order, and "+" never left bare (it would read as a space).
    EXPECT_EQ(seen[0].parameters.value(QStringLiteral("languages")), QStringLiteral("zh-cn"));
    // This is the decoded value. Left bare, the "&" would have ended it after "c++ " and begun
    // another parameter.
    EXPECT_EQ(seen[0].parameters.value(QStringLiteral("query")),
              QStringLiteral("c++ & friends/2 = ?"));
    EXPECT_TRUE(seen[0].rawQuery.startsWith("languages=zh-cn&query=c%2B%2B"))
        << seen[0].rawQuery.toStdString();
    EXPECT_EQ(seen[0].headers.value("api-key"), FakeOpenSubtitles::kKey);
    EXPECT_EQ(seen[0].headers.value("user-agent"), "Vexalune v1.0.0");
    EXPECT_EQ(seen[0].headers.value("accept"), "application/json");
}

// Both calls look for the key before they open a connection, as the request count of 0 shows. The
// settings hold no older key either, so clearing the store leaves none to fall back on.
TEST_F(OpenSubtitlesService, WithoutAKeyNothingIsSent) {
    keychain.secrets.clear();
    EXPECT_EQ(failure(OpenSubtitles::search(QStringLiteral("movie"), QStringLiteral("en"))),
              SubtitleError::noKey);
    EXPECT_EQ(failure(OpenSubtitles::download(SubtitleResult{1, QStringLiteral("x"), 0})),
              SubtitleError::noKey);
    EXPECT_EQ(service.requestCount(), 0);
}

// The page ends as an empty list, just as parseSearch treats a body that is no JSON, and the user
// sees no hits rather than an error.
TEST_F(OpenSubtitlesService, ANonJsonSearchAnswerGivesNoHits) {
    service.setSearch(FakeAnswer{.body = "<html>maintenance</html>", .contentType = "text/html"});
    EXPECT_TRUE(
        runTask(OpenSubtitles::search(QStringLiteral("movie"), QStringLiteral("en"))).isEmpty());
}

// The parse error comes out of search as it is and is not turned into one of the SubtitleError
// reasons, so a caller has to handle it apart from them.
TEST_F(OpenSubtitlesService, AWrongKindInTheAnswerIsNoSubtitleFailure) {
    service.setSearch(
        FakeAnswer{.body = answer({hit(R"({"release":1,"files":[{"file_id":1}]})")}).toUtf8()});
    EXPECT_THROW(runTask(OpenSubtitles::search(QStringLiteral("movie"), QStringLiteral("en"))),
                 SubtitleParseError);
}

struct StallCase {
    const char* name;
    FakeAnswer answer;
    // Chooses the request that stalls: the fetch of the file when true, the search when false.
    bool download;
};

class Stalls : public OpenSubtitlesService, public ::testing::WithParamInterface<StallCase> {};

TEST_P(Stalls, FailAsNetworkWithinTheLimit) {
    const StallCase& c = GetParam();
    QElapsedTimer clock;
    clock.start();
    std::optional<SubtitleError> error;
    if (c.download) {
        // Sets a link answer that comes at once; the next line then swaps the file for the
        // stalling one. So the first request of the download succeeds and the second hangs.
        serveFile(QByteArray(4000, 'x'));
        service.setFile(c.answer);
        error = failure(OpenSubtitles::download(SubtitleResult{123, QStringLiteral("x"), 0}));
    } else {
        service.setSearch(c.answer);
        error = failure(OpenSubtitles::search(QStringLiteral("movie"), QStringLiteral("en")));
    }
    EXPECT_EQ(error, SubtitleError::network);
    // The limits are 400 ms each; the stall would last 5 s.
    EXPECT_LT(clock.elapsed(), 3000);
    // The part of the file received before the stall must not be left behind. A folder that was
    // not created lists as empty too.
    EXPECT_TRUE(QDir(subtitles()).entryList(QDir::Files).isEmpty());
}

FakeAnswer stalledHead() {
    return FakeAnswer{.body = R"({"data":[]})", .stallBeforeHead = 5s};
}

// The body is 4000 spaces and 11 bytes of JSON, 4011 in all, of which 100 are sent before the
// stall. Leading spaces are valid in JSON, so the whole answer would parse, and the failure comes
// from the wait alone.
FakeAnswer stalledBody() {
    return FakeAnswer{.body = QByteArray(4000, ' ') + R"({"data":[]})",
                      .sendBeforeStall = 100,
                      .stallMidBody = 5s};
}

INSTANTIATE_TEST_SUITE_P(Answers, Stalls,
                         ::testing::Values(StallCase{"SearchBeforeTheHead", stalledHead(), false},
                                           StallCase{"SearchMidBody", stalledBody(), false},
                                           StallCase{"FileBeforeTheHead", stalledHead(), true},
                                           StallCase{"FileMidBody", stalledBody(), true}),
                         CaseName{});

// 65 KiB of spaces and 11 bytes of JSON make 66571 bytes, over the cap of 65536. The text is valid
// JSON, so its size is the reason for the failure.
TEST_F(OpenSubtitlesService, AnOversizedAnswerIsCutOff) {
    service.setSearch(FakeAnswer{.body = QByteArray(65 * 1024, ' ') + R"({"data":[]})"});
    EXPECT_EQ(failure(OpenSubtitles::search(QStringLiteral("movie"), QStringLiteral("en"))),
              SubtitleError::network);
}

TEST_F(OpenSubtitlesService, DownloadSavesTheFileInTheUsersOwnFolder) {
    const QByteArray cue = "1\n00:00:00,000 --> 00:00:02,000\nHello\n";
    serveFile(cue);
    const QString file =
        runTask(OpenSubtitles::download(SubtitleResult{123, QStringLiteral("x"), 0}));
    EXPECT_EQ(file, QDir(subtitles()).filePath(QStringLiteral("123-x.srt")));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), cue);
    // The masked permissions must come out empty: no reading for the group, and no reading,
    // writing or entering for others.
    EXPECT_EQ(QFileInfo(subtitles()).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
                   QFileDevice::ExeOther),
              QFileDevice::Permissions());

    // A download takes two requests, first the POST that asks for the link and then the fetch of
    // the file.
    const QList<SeenRequest> seen = service.requests();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/api/v1/download");
    EXPECT_EQ(seen[0].headers.value("content-type"), "application/json");
    // Compared as parsed objects, so spacing does not matter, but a further member beside file_id
    // would fail the test.
    EXPECT_EQ(QJsonDocument::fromJson(seen[0].body).object(),
              (QJsonObject{{QStringLiteral("file_id"), 123}}));
    EXPECT_EQ(seen[1].path, "/files/x.srt");
    // The file's host gets the user agent and never the key (the stand-in refuses it).
    EXPECT_FALSE(seen[1].headers.contains("api-key"));
    EXPECT_EQ(seen[1].headers.value("user-agent"), "Vexalune v1.0.0");
}

// A link waits under the very name the download will use and points to a file outside the folder.
// Opening that name for writing would follow the link and overwrite the victim, so the saved file
// has to take the link's place.
TEST_F(OpenSubtitlesService, ALinkPlantedInTheFolderIsReplacedNotFollowed) {
    serveFile("new");
    ASSERT_TRUE(QDir().mkpath(subtitles()));
    const QString victim = QDir(folder.path()).filePath(QStringLiteral("victim"));
    {
        // The inner block closes the file before the download starts, so its text is on disk by
        // then.
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    const QString target = QDir(subtitles()).filePath(QStringLiteral("123-x.srt"));
    ASSERT_EQ(
        ::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(target).constData()), 0);
    runTask(OpenSubtitles::download(SubtitleResult{123, QStringLiteral("x"), 0}));
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
    EXPECT_FALSE(QFileInfo(target).isSymLink());
}

struct RefusedCase {
    const char* name;
    // The download answer's body (%1: the served file's address).
    const char* answer;
    // A status of 0 marks a row whose link must not be fetched at all; the good file from
    // serveFile then stays in place. Another status replaces that file with this answer.
    FakeAnswer file;
};

class RefusedDownloads : public OpenSubtitlesService,
                         public ::testing::WithParamInterface<RefusedCase> {};

// A good file is served first, so in the rows with status 0 nothing but the download answer can be
// the reason for the failure.
TEST_P(RefusedDownloads, FailAsNetworkAndLeaveNoFile) {
    serveFile("1\n00:00:00,000 --> 00:00:01,000\nHi\n");
    // The rows are built before the fixture's service exists, so they hold a marker, and the real
    // address is filled in here.
    const QString body =
        QString::fromUtf8(GetParam().answer)
            .replace(QStringLiteral("%1"), service.fileUrl(QStringLiteral("x.srt")).toString());
    service.setDownload(FakeAnswer{.body = body.toUtf8()});
    if (GetParam().file.status != 0) {
        service.setFile(GetParam().file);
    }
    EXPECT_EQ(failure(OpenSubtitles::download(SubtitleResult{123, QStringLiteral("x"), 0})),
              SubtitleError::network);
    // Hidden files count as well, so a partly written file under a name with a leading dot would
    // also be found.
    EXPECT_TRUE(QDir(subtitles()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    for (const SeenRequest& seen : service.requests()) {
        EXPECT_FALSE(seen.path.startsWith("/files/") && GetParam().file.status == 0)
            << "a refused link was fetched";
    }
}

// The first five rows fail at the link or the answer itself. The last two have a good link and
// fail at the file: one is not found, the other has 204800 bytes against a cap of 131072.
INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedDownloads,
    ::testing::Values(
        RefusedCase{
            "FileLink", R"({"link":"file:///etc/hostname","file_name":"x.srt"})", {.status = 0}},
        RefusedCase{"DataLink",
                    R"({"link":"data:text/plain,1%0A00:00:00,000","file_name":"x.srt"})",
                    {.status = 0}},
        RefusedCase{"NoScheme", R"({"link":"x.srt"})", {.status = 0}},
        RefusedCase{"LinkNotText", R"({"link":5})", {.status = 0}},
        RefusedCase{"NotJson", R"(<html>)", {.status = 0}},
        RefusedCase{"FileNotFound", R"({"link":"%1"})", {.status = 404, .body = "gone"}},
        RefusedCase{"OversizedFile",
                    R"({"link":"%1"})",
                    {.status = 200, .body = QByteArray(200 * 1024, 'x')}}),
    CaseName{});

// ---- the key ----

class ApiKey : public ::testing::Test {
protected:
    // The store starts empty, so a test puts in whatever key it needs. TearDown withdraws the
    // pointer before the keychain is destroyed.
    void SetUp() override { OpenSubtitles::setCredentialStoreForTesting(&keychain); }
    void TearDown() override { OpenSubtitles::setCredentialStoreForTesting(nullptr); }

    std::optional<QString> legacy() {
        return prefs->getString(QString::fromLatin1(keys::legacyApiKeyKey));
    }
    // Asks with contains first, because value alone would give an empty string for a missing key,
    // and a test could not tell removed from empty.
    std::optional<QString> stored() {
        const QString key = QString::fromLatin1(keys::credentialKey);
        return keychain.secrets.contains(key) ? std::optional<QString>(keychain.secrets.value(key))
                                              : std::nullopt;
    }

    testing_support::TemporaryPreferences prefs;
    testing_support::FakeCredentialStore keychain;
};

// Reading the key is what moves it: the first call returns it trimmed, writes it to the store and
// removes the setting. The second call can find it in the store alone.
TEST_F(ApiKey, AKeyLeftInTheSettingsMovesIntoTheStore) {
    prefs->setString(QString::fromLatin1(keys::legacyApiKeyKey), QStringLiteral("  abc \n"));
    EXPECT_EQ(runTask(OpenSubtitles::apiKey()), QStringLiteral("abc"));
    EXPECT_EQ(stored(), QStringLiteral("abc"));
    EXPECT_EQ(legacy(), std::nullopt);
    EXPECT_EQ(runTask(OpenSubtitles::apiKey()), QStringLiteral("abc"));
}

// The setting is removed once the store has taken the key, so a failing store does not lose it.
// The caller still gets the key from the settings in both halves.
TEST_F(ApiKey, AStoreThatRefusesTheMoveKeepsTheKeyInTheSettings) {
    prefs->setString(QString::fromLatin1(keys::legacyApiKeyKey), QStringLiteral("abc"));
    keychain.failWrites = true;
    EXPECT_EQ(runTask(OpenSubtitles::apiKey()), QStringLiteral("abc"));
    EXPECT_EQ(legacy(), QStringLiteral("abc"));
    keychain.failWrites = false;
    keychain.failReads = true;
    EXPECT_EQ(runTask(OpenSubtitles::apiKey()), QStringLiteral("abc"));
    EXPECT_EQ(legacy(), QStringLiteral("abc"));
    // In the second half writes would work again, so an empty list also shows that a store which
    // cannot be read is not written to.
    EXPECT_TRUE(keychain.writtenKeys.isEmpty());
}

// Setting a key also drops the older one from the settings, or a later read could bring it back. A
// key of nothing but white space is trimmed to nothing and removes the stored one, which counts as
// success.
TEST_F(ApiKey, SetTrimsStoresAndRemoves) {
    prefs->setString(QString::fromLatin1(keys::legacyApiKeyKey), QStringLiteral("old"));
    EXPECT_TRUE(runTask(OpenSubtitles::setApiKey(QStringLiteral("  new-key  "))));
    EXPECT_EQ(stored(), QStringLiteral("new-key"));
    EXPECT_EQ(legacy(), std::nullopt);
    EXPECT_EQ(runTask(OpenSubtitles::apiKey()), QStringLiteral("new-key"));

    EXPECT_TRUE(runTask(OpenSubtitles::setApiKey(QStringLiteral(" \t "))));
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(runTask(OpenSubtitles::apiKey()), std::nullopt);
}

// The first call fails at the write and the second, with an empty key, at the removal. In both the
// store is changed before the settings, so a refusal leaves the two keys as they were.
TEST_F(ApiKey, ARefusedSetIsFalseAndChangesNothing) {
    keychain.secrets.insert(QString::fromLatin1(keys::credentialKey), QStringLiteral("kept"));
    prefs->setString(QString::fromLatin1(keys::legacyApiKeyKey), QStringLiteral("legacy"));
    keychain.failWrites = true;
    EXPECT_FALSE(runTask(OpenSubtitles::setApiKey(QStringLiteral("other"))));
    keychain.failRemoves = true;
    EXPECT_FALSE(runTask(OpenSubtitles::setApiKey(QString())));
    EXPECT_EQ(stored(), QStringLiteral("kept"));
    EXPECT_EQ(legacy(), QStringLiteral("legacy"));
}

// The key is trimmed on reading too, so a blank one already in the store counts as none.
TEST_F(ApiKey, OnlyWhiteSpaceIsNoKey) {
    keychain.secrets.insert(QString::fromLatin1(keys::credentialKey), QStringLiteral("   "));
    EXPECT_EQ(runTask(OpenSubtitles::apiKey()), std::nullopt);
}

// However a key in the clear leaves the settings, no copy of it stays in the database file
// or its write-ahead log (other settings around it, as in a used file).
enum class LegacyExit { MovedByARead, StoreAlreadyHoldsOne, ReplacedBySet, RemovedBySet };

struct LegacyExitCase {
    const char* name;
    LegacyExit exit;
};

class LegacyKeyTraces : public ApiKey, public ::testing::WithParamInterface<LegacyExitCase> {
protected:
    // Whether the database file or its log holds the text.
    bool filesHold(const QByteArray& text) {
        // Read as raw bytes, since a removed setting can live on in the file or its log after the
        // settings no longer show it. A file that cannot be opened, such as a log that does not
        // exist, holds nothing.
        for (const QString& path : {prefs.path(), prefs.path() + QStringLiteral("-wal")}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text)) {
                return true;
            }
        }
        return false;
    }
};

TEST_P(LegacyKeyTraces, NoCopyStaysInTheDatabaseOrItsLog) {
    const QByteArray secret = QByteArrayLiteral("legacy-0pen5ubtitles-k3y-5e8a1d");
    prefs->setString(QStringLiteral("library_sort_order"), QStringLiteral("name"));
    prefs->setString(QString::fromLatin1(keys::legacyApiKeyKey), QString::fromLatin1(secret));
    prefs->setString(QStringLiteral("opensubtitles_language"), QStringLiteral("en"));
    // Without this check the one at the end would also pass if the key were written elsewhere or
    // in another form.
    ASSERT_TRUE(filesHold(secret)) << "the fixture wrote the key where it is looked for";

    switch (GetParam().exit) {
    case LegacyExit::MovedByARead:
        EXPECT_EQ(runTask(OpenSubtitles::apiKey()), QString::fromLatin1(secret));
        EXPECT_EQ(stored(), QString::fromLatin1(secret));
        break;
    // The stored key wins over the one in the settings, which is not copied over it but still has
    // to be erased.
    case LegacyExit::StoreAlreadyHoldsOne:
        keychain.secrets.insert(QString::fromLatin1(keys::credentialKey), QStringLiteral("kept"));
        EXPECT_EQ(runTask(OpenSubtitles::apiKey()), QStringLiteral("kept"));
        break;
    case LegacyExit::ReplacedBySet:
        EXPECT_TRUE(runTask(OpenSubtitles::setApiKey(QStringLiteral("new-key"))));
        break;
    case LegacyExit::RemovedBySet:
        EXPECT_TRUE(runTask(OpenSubtitles::setApiKey(QString())));
        break;
    }
    EXPECT_EQ(legacy(), std::nullopt);
    EXPECT_FALSE(filesHold(secret));
    // The settings around it are kept, also after the next start.
    EXPECT_EQ(prefs.reopen().getString(QStringLiteral("opensubtitles_language")),
              QStringLiteral("en"));
    EXPECT_EQ(prefs->getString(QStringLiteral("library_sort_order")), QStringLiteral("name"));
}

INSTANTIATE_TEST_SUITE_P(
    Exits, LegacyKeyTraces,
    ::testing::Values(LegacyExitCase{"MovedByARead", LegacyExit::MovedByARead},
                      LegacyExitCase{"StoreAlreadyHoldsOne", LegacyExit::StoreAlreadyHoldsOne},
                      LegacyExitCase{"ReplacedBySet", LegacyExit::ReplacedBySet},
                      LegacyExitCase{"RemovedBySet", LegacyExit::RemovedBySet}),
    CaseName{});

TEST(SubtitleLanguage, IsTheStoredCodeOfTheTableElseEnglish) {
    testing_support::TemporaryPreferences prefs;
    EXPECT_EQ(OpenSubtitles::language(), QStringLiteral("en"));
    OpenSubtitles::setLanguage(QStringLiteral("ja"));
    EXPECT_EQ(prefs->getString(QString::fromLatin1(keys::languageKey)), QStringLiteral("ja"));
    EXPECT_EQ(OpenSubtitles::language(), QStringLiteral("ja"));
    // An unknown code gives English and not the "ja" set before it.
    OpenSubtitles::setLanguage(QStringLiteral("xx"));
    EXPECT_EQ(OpenSubtitles::language(), QStringLiteral("en"));
    // A language added to the table or taken out of it needs this number changed as well.
    EXPECT_EQ(OpenSubtitles::languages().size(), 7);
}

// The text is the class name, a colon and the name of the enum value.
TEST(SubtitleException, NamesItsReason) {
    EXPECT_STREQ(SubtitleException(SubtitleError::quota).what(), "SubtitleException: quota");
    EXPECT_STREQ(SubtitleException(SubtitleError::noKey).what(), "SubtitleException: noKey");
}

} // namespace
} // namespace player_test
