// Lyrics: the LRC and plain-text parser, the current line, the choice among search results, the
// local lookups with the saved copy's names, saving, offsets, and the online lookup against a
// stand-in of the web service.

#include "app/music/lyrics.h"
#include "app/music/lyrics_service.h"
#include "app/stores/preference_keys.h"

#include "qt_print.h"

#include "support/lyrics_api_server.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace music_test {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using std::chrono::microseconds;
using testing_support::LyricsApiServer;
using testing_support::runTask;

// A line as (milliseconds or -1 for none, text).
using Line = std::pair<qint64, QString>;

// Flattens lyrics into pairs that gtest can compare and print. The stored time is in microseconds,
// so the division by 1000 drops any part below a millisecond: 12,340,000 becomes 12340. A line
// without a time becomes -1, which a real time cannot be confused with as long as the parser
// clamps at 0.
std::vector<Line> linesOf(const Lyrics& lyrics) {
    std::vector<Line> lines;
    for (const LyricLine& line : lyrics.lines()) {
        lines.emplace_back(line.time ? line.time->count() / 1000 : -1, line.text);
    }
    return lines;
}

// One row of the parser table. When lines is empty the parser must return no value at all, and
// synced is then not looked at.
struct ParseCase {
    const char* name;
    QString text;
    // Empty: no lyrics.
    std::vector<Line> lines;
    bool synced;
};

// Two stamps in the whole text make lyrics synced, whether they sit on one line or on two; with
// fewer, every line comes back without a time. Only stamps at the start of a line count, so "Hi
// [00:01]x" keeps its brackets and the one stamp left, on the next line, is removed without making
// the text synced.
TEST(LyricsParse, Table) {
    // An offset is subtracted from the lines after its tag, and sorting comes last. With +250, the
    // line at 100 ms above the tag stays at 100, 200 becomes -50 and is clamped to 0, and 1000
    // becomes 750, so b ends up before a. At the far end, 9223372036854776 ms does not fit in
    // 64-bit microseconds and counts as no offset. One millisecond less fits, but adding the
    // line's own second would overflow, so both lines stop at the largest value.
    const std::vector<ParseCase> cases{
        {"fraction with a dot",
         u"[00:12.34]Hello\n[00:20]Bye"_s,
         {{12340, u"Hello"_s}, {20000, u"Bye"_s}},
         true},
        {"fraction after a colon, one digit",
         u"[00:12:5]Hi\n[1:02]x"_s,
         {{12500, u"Hi"_s}, {62000, u"x"_s}},
         true},
        {"seconds past 59", u"[0:75]a\n[0:76.123]b"_s, {{75000, u"a"_s}, {76123, u"b"_s}}, true},
        {"one stamp alone is plain", u"[00:12.34]Hello"_s, {{-1, u"Hello"_s}}, false},
        {"two stamps on a line",
         u"[00:05.00][00:01.00]Refrain"_s,
         {{1000, u"Refrain"_s}, {5000, u"Refrain"_s}},
         true},
        {"word stamps",
         u"[00:10.00]<00:10.00>Hello <00:10.50>world\n[00:11]x"_s,
         {{10000, u"Hello world"_s}, {11000, u"x"_s}},
         true},
        {"offset moves later lines, never below 0",
         u"[00:00.10]a\n[offset:+250]\n[00:00.20]b\n[00:01.00]c"_s,
         {{0, u"b"_s}, {100, u"a"_s}, {750, u"c"_s}},
         true},
        {"offset name in capitals",
         u"[OFFSET:100]\n[00:01]a\n[00:02]b"_s,
         {{900, u"a"_s}, {1900, u"b"_s}},
         true},
        {"offset not a number is zero",
         u"[offset:500]\n[offset:abc]\n[00:01]a\n[00:02]b"_s,
         {{1000, u"a"_s}, {2000, u"b"_s}},
         true},
        {"negative offset shows later",
         u"[offset:-1000]\n[00:01]a\n[00:02]b"_s,
         {{2000, u"a"_s}, {3000, u"b"_s}},
         true},
        {"offset beyond microseconds is no number",
         u"[offset:-9223372036854776]\n[00:01]a\n[00:02]b"_s,
         {{1000, u"a"_s}, {2000, u"b"_s}},
         true},
        {"offset just inside microseconds saturates",
         u"[offset:-9223372036854775]\n[00:01]a\n[00:02]b"_s,
         {{9223372036854775, u"a"_s}, {9223372036854775, u"b"_s}},
         true},
        {"tag lines are no text", u"[ar:Someone]\n[ti:Song]\nWords"_s, {{-1, u"Words"_s}}, false},
        {"tag lines only", u"[ar:Someone]\n[ti:Song]"_s, {}, false},
        {"empty", QString(), {}, false},
        {"white space", u" \t\n\u3000\uFEFF "_s, {}, false},
        {"CR LF and CR",
         u"[00:01]a\r\n[00:02]b\r[00:03]c"_s,
         {{1000, u"a"_s}, {2000, u"b"_s}, {3000, u"c"_s}},
         true},
        {"byte-order mark", u"\uFEFF[00:01]a\n[00:02]b"_s, {{1000, u"a"_s}, {2000, u"b"_s}}, true},
        {"plain keeps inner empty lines",
         u"\n\nLine one\n\nLine two\n\n"_s,
         {{-1, u"Line one"_s}, {-1, QString()}, {-1, u"Line two"_s}},
         false},
        {"a stamp after text is text",
         u"Hi [00:01]x\n[00:02]y"_s,
         {{-1, u"Hi [00:01]x"_s}, {-1, u"y"_s}},
         false},
        {"equal times keep file order",
         u"[00:02]b1\n[00:01]a\n[00:02]b2"_s,
         {{1000, u"a"_s}, {2000, u"b1"_s}, {2000, u"b2"_s}},
         true},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Lyrics> lyrics = Lyrics::parse(c.text);
        if (c.lines.empty()) {
            EXPECT_FALSE(lyrics.has_value());
            continue;
        }
        // A fatal check, because the lines below dereference the value. It leaves the whole test,
        // so later rows are not run after a failure here.
        ASSERT_TRUE(lyrics.has_value());
        EXPECT_EQ(lyrics->synced(), c.synced);
        EXPECT_EQ(linesOf(*lyrics), c.lines);
    }
}

// The byte-order mark and the outer white space go, and CR LF becomes a single LF. The text kept
// is therefore not the input byte for byte, unlike what save() writes to disk.
TEST(LyricsParse, TextIsNormalisedAndTrimmed) {
    const std::optional<Lyrics> lyrics = Lyrics::parse(u"\uFEFF\r\n one\r\ntwo \r\n"_s);
    ASSERT_TRUE(lyrics);
    EXPECT_EQ(lyrics->text(), u"one\ntwo"_s);
}

TEST(LyricsLineAt, Table) {
    const std::optional<Lyrics> synced = Lyrics::parse(u"[00:01]a\n[00:03]b"_s);
    ASSERT_TRUE(synced && synced->synced());
    const std::vector<std::pair<microseconds, int>> cases{{500ms, -1}, {1s, 0},    {2900ms, 0},
                                                          {3s, 1},     {10min, 1}, {-5s, -1}};
    for (const auto& [at, index] : cases) {
        EXPECT_EQ(synced->lineAt(at), index) << at.count();
    }
    const std::optional<Lyrics> plain = Lyrics::parse(u"a\nb"_s);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->lineAt(0s), -1);
    EXPECT_EQ(plain->lineAt(1h), -1);
}

// Text that does not parse, or whose top level is not an array, gives an empty array here instead
// of an error. A typing mistake in a row's JSON therefore shows up as "nothing chosen".
QJsonArray records(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

// The doubled backslash leaves the two characters \n in the string, which the JSON parser turns
// into a line break; a raw line break is not allowed inside a JSON string. Two stamps are needed
// for the text to count as synced.
const char kSynced[] = "[00:01]s1\\n[00:02]s2";

// Candidates more than 12 s from the wanted duration are dropped, and among the rest synced lyrics
// win over plain ones that are closer: 7 s off beats 2 s off. A duration of zero means unknown, so
// no candidate is dropped for its length. Whether a record is synced depends on the parsed text
// and not on the field it came from, so one stamp in syncedLyrics competes as plain and wins there
// by being 0 s off instead of 5 s.
TEST(LyricsPickBest, Table) {
    struct Case {
        const char* name;
        std::string json;
        microseconds duration;
        // The first line of the chosen lyrics; empty: none.
        QString first;
    };
    // A std::string, because + cannot join two character arrays and the rows glue this text
    // between raw literals.
    const std::string synced = kSynced;
    const std::vector<Case> cases{
        {"synced 7 s off beats plain 2 s off",
         R"([{"duration":102,"plainLyrics":"plain"},{"duration":107,"syncedLyrics":")" + synced +
             R"("}])",
         100s, u"s1"_s},
        {"13 s off is rejected", R"([{"duration":113,"syncedLyrics":")" + synced + R"("}])", 100s,
         QString()},
        {"exactly 12 s is accepted", R"([{"duration":112,"syncedLyrics":")" + synced + R"("}])",
         100s, u"s1"_s},
        {"no duration: the first synced",
         R"([{"duration":5,"plainLyrics":"plain"},{"duration":500,"syncedLyrics":")" + synced +
             R"("}])",
         0s, u"s1"_s},
        {"no duration, no synced: the first plain",
         R"([{"plainLyrics":"one"},{"plainLyrics":"two"}])", 0s, u"one"_s},
        {"instrumental never chosen",
         R"([{"instrumental":true,"syncedLyrics":")" + synced + R"("},{"plainLyrics":"p"}])", 0s,
         u"p"_s},
        {"non-objects and empty lyrics skipped",
         R"([1,"x",{"plainLyrics":"  "},{"plainLyrics":"q"}])", 0s, u"q"_s},
        {"synced with one stamp counts as plain",
         R"([{"duration":100,"syncedLyrics":"[00:01]only"},{"duration":105,"plainLyrics":"p"}])",
         100s, u"only"_s},
        {"equal scores: the first", R"([{"plainLyrics":"first"},{"plainLyrics":"second"}])", 0s,
         u"first"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Lyrics> best =
            LyricsService::pickBest(records(c.json.c_str()), c.duration);
        if (c.first.isEmpty()) {
            EXPECT_FALSE(best.has_value());
        } else {
            ASSERT_TRUE(best.has_value());
            EXPECT_EQ(best->lines().first().text, c.first);
        }
    }
}

// Gives each test its own folders for songs and saved copies, so lookups and saves do not touch
// the user's files. The saved folder is a static setting that outlives the fixture, which is why
// it is reset before m_dir removes the directory.
class LyricsFiles : public ::testing::Test {
protected:
    // Only the music folder is created. The saved folder does not exist yet, so the first save()
    // has to make it, and a test that writes straight to savedPath() must save something first.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        LyricsService::setSavedFolderForTesting(m_dir.filePath(u"saved/lyrics"_s));
        QDir().mkpath(m_dir.filePath(u"music"_s));
    }
    void TearDown() override { LyricsService::setSavedFolderForTesting(QString()); }

    QString song(const QString& name) const { return m_dir.filePath(u"music/"_s + name); }
    // A failed open marks the test as failed but returns only from this helper, so the calling
    // test runs on.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Runs the local lookup to its end and returns the first line's text, or no value when nothing
    // was found. Taking first() is allowed because the parser gives no value instead of lyrics
    // without lines. Without a file, only the saved copy can answer.
    static std::optional<QString> firstLine(const QString& id, std::optional<QString> file) {
        const std::optional<Lyrics> lyrics = runTask(LyricsService::local(id, std::move(file)));
        if (!lyrics) {
            return std::nullopt;
        }
        return lyrics->lines().first().text;
    }

    QTemporaryDir m_dir;
    testing_support::TemporaryPreferences m_preferences;
};

// The extension starts at the last dot of the file name, not of the path, so the dot in the folder
// v1.0 is left alone. A leading dot is part of the name, and a backslash separates folders just as
// a slash does.
TEST_F(LyricsFiles, SiblingsStripOnlyTheExtension) {
    EXPECT_EQ(LyricsService::sibling(u"/m/v1.0/song"_s, u"lrc"_s), u"/m/v1.0/song.lrc"_s);
    EXPECT_EQ(LyricsService::sibling(u"/m/a.b.mp3"_s, u"lrc"_s), u"/m/a.b.lrc"_s);
    EXPECT_EQ(LyricsService::sibling(u"/m/.hidden"_s, u"txt"_s), u"/m/.hidden.txt"_s);
    EXPECT_EQ(LyricsService::sibling(u"C:\\M\\v1.0\\song"_s, u"lrc"_s), u"C:\\M\\v1.0\\song.lrc"_s);
}

// The saved copy comes first, then the .lrc sibling, then the .txt one. The files are added from
// the lowest rank to the highest, so each new file has to displace the answer before it; changing
// the order of these steps would make the checks say less.
TEST_F(LyricsFiles, LocalLookupOrder) {
    const QString mp3 = song(u"a.mp3"_s);
    write(mp3, "audio");
    EXPECT_EQ(firstLine(u"id"_s, mp3), std::nullopt);
    // Latin-1 sibling text.
    write(song(u"a.txt"_s), "caf\xE9");
    EXPECT_EQ(firstLine(u"id"_s, mp3), u"café"_s);
    write(song(u"a.lrc"_s), "lrc words");
    EXPECT_EQ(firstLine(u"id"_s, mp3), u"lrc words"_s);
    // A sibling with no lyrics moves on to the next.
    write(song(u"a.lrc"_s), "[ar:x]");
    EXPECT_EQ(firstLine(u"id"_s, mp3), u"café"_s);
    runTask(LyricsService::save(u"id"_s, u"saved words"_s));
    EXPECT_EQ(firstLine(u"id"_s, mp3), u"saved words"_s);
    EXPECT_EQ(firstLine(u"id"_s, std::nullopt), u"saved words"_s);
    EXPECT_EQ(firstLine(u"other"_s, std::nullopt), std::nullopt);
    // A saved copy that is not UTF-8 is no lyrics.
    write(LyricsService::savedPath(u"id"_s), "caf\xE9");
    EXPECT_EQ(firstLine(u"id"_s, mp3), u"café"_s);
}

// The limit itself is still accepted and one byte more is not. The .lrc would normally win, so
// getting the text of b shows that the larger file was passed over and the lookup went on.
TEST_F(LyricsFiles, FilesOverOneMebibyteAreNone) {
    const QString mp3 = song(u"big.mp3"_s);
    write(song(u"big.lrc"_s), QByteArray(LyricsService::kMostFileBytes + 1, 'a'));
    write(song(u"big.txt"_s), QByteArray(LyricsService::kMostFileBytes, 'b'));
    const std::optional<QString> first = firstLine(u"big"_s, mp3);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->startsWith(u'b'));
}

// A file name is a readable part of at most 64 characters, a dash, a part of at most 40 and the
// extension, 109 in all, well below the usual limit of 255. Replaced characters make the first
// three ids look alike, and the two long ids differ only in their last character, so the readable
// part alone cannot tell them apart.
TEST_F(LyricsFiles, NamesNeverCollideAndStayShort) {
    const QStringList ids{u"/m/a b.mp3"_s,          u"/m/a.b.mp3"_s, u"/m/a_b.mp3"_s,
                          u"/m/пес.mp3"_s,          u"/m/кот.mp3"_s, QString(300, u'x'),
                          QString(299, u'x') + u'y'};
    QSet<QString> names;
    for (const QString& id : ids) {
        const QString name = QFileInfo(LyricsService::savedPath(id)).fileName();
        EXPECT_LE(name.size(), 64 + 1 + 40 + 4) << id.toStdString();
        EXPECT_TRUE(name.endsWith(u".lrc"_s));
        names.insert(name);
        runTask(LyricsService::save(id, u"words of "_s + id.right(10)));
    }
    // The set drops duplicates, so equal sizes mean that no two ids share a file.
    EXPECT_EQ(names.size(), ids.size());
    EXPECT_TRUE(QFileInfo(LyricsService::savedPath(u"C:\\Music\\a b.mp3"_s))
                    .fileName()
                    .startsWith(u"C__Music_a_b_mp3-"_s));
    // Forgetting one song leaves the others' copies.
    runTask(LyricsService::forget({u"/m/a b.mp3"_s, u"/m/пес.mp3"_s}));
    EXPECT_EQ(firstLine(u"/m/a b.mp3"_s, std::nullopt), std::nullopt);
    EXPECT_EQ(firstLine(u"/m/пес.mp3"_s, std::nullopt), std::nullopt);
    EXPECT_EQ(firstLine(u"/m/a.b.mp3"_s, std::nullopt), u"words of /m/a.b.mp3"_s);
    EXPECT_EQ(firstLine(u"/m/кот.mp3"_s, std::nullopt), u"words of /m/кот.mp3"_s);
    // The other long id was saved later with words ending in y. Finding only x here shows that it
    // did not overwrite this copy.
    EXPECT_EQ(firstLine(QString(300, u'x'), std::nullopt), u"words of xxxxxxxxxx"_s);
}

// Saving keeps the outer blank lines and spaces that parsing would trim, so the user's text
// survives as typed. Text of white space alone removes the file, and doing so twice is no error.
TEST_F(LyricsFiles, SaveWritesUnchangedAndBlankDeletes) {
    const QString text = u"\n\n  [00:01]a\n[00:02]b  \n\n"_s;
    runTask(LyricsService::save(u"s"_s, text));
    QFile file(LyricsService::savedPath(u"s"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text.toUtf8());
    // Closed before the next save, because Windows does not delete a file that is still open.
    file.close();
    runTask(LyricsService::save(u"s"_s, u"   "_s));
    EXPECT_FALSE(QFile::exists(LyricsService::savedPath(u"s"_s)));
    // Deleting what is not there is fine.
    EXPECT_NO_THROW(runTask(LyricsService::save(u"s"_s, QString())));
}

// A plain file stands where a parent folder is needed, so the saved folder cannot be created. The
// exception has to travel out of the task to the caller, while forget() stays quiet in the same
// situation.
TEST_F(LyricsFiles, SaveFailureReachesTheCaller) {
    write(m_dir.filePath(u"blocker"_s), "a file");
    LyricsService::setSavedFolderForTesting(m_dir.filePath(u"blocker/lyrics"_s));
    EXPECT_THROW(runTask(LyricsService::save(u"s"_s, u"words"_s)), std::runtime_error);
    EXPECT_NO_THROW(runTask(LyricsService::forget({u"s"_s})));
}

// Offsets of all songs share one preference, a JSON object from song id to whole milliseconds. The
// 1500999 µs set for a are cut to 1500 ms, and a song without an entry reads as zero.
TEST_F(LyricsFiles, Offsets) {
    EXPECT_EQ(runTask(LyricsService::offsetOf(u"a"_s)), 0us);
    runTask(LyricsService::setOffset(u"a"_s, 1500999us));
    runTask(LyricsService::setOffset(u"b"_s, -500ms));
    EXPECT_EQ(runTask(LyricsService::offsetOf(u"a"_s)), 1500ms);
    EXPECT_EQ(runTask(LyricsService::offsetOf(u"b"_s)), -500ms);
    EXPECT_EQ(m_preferences->getString(PreferenceKeys::lyricsOffsets),
              u"{\"a\":1500,\"b\":-500}"_s);
    // Setting zero removes the entry instead of storing 0, so the preference does not grow with
    // songs that have no shift.
    runTask(LyricsService::setOffset(u"a"_s, 0us));
    EXPECT_EQ(m_preferences->getString(PreferenceKeys::lyricsOffsets), u"{\"b\":-500}"_s);
    // Entries that are not integers are skipped; text that is no JSON object is no offsets.
    m_preferences->setString(PreferenceKeys::lyricsOffsets, u"{\"x\":1.5,\"y\":\"2\",\"z\":3}"_s);
    EXPECT_EQ(runTask(LyricsService::offsetOf(u"x"_s)), 0us);
    EXPECT_EQ(runTask(LyricsService::offsetOf(u"z"_s)), 3ms);
    m_preferences->setString(PreferenceKeys::lyricsOffsets, u"[1,2]"_s);
    EXPECT_EQ(runTask(LyricsService::offsetOf(u"z"_s)), 0us);
}

// Points the service at a local server through the address preference, so the real request and
// answer code runs without the network.
class LyricsOnline : public ::testing::Test {
protected:
    void SetUp() override {
        m_preferences->setString(PreferenceKeys::lyricsAddress, m_server.address());
    }

    // Overrides the query's own step limit. An exact match followed by a search takes at most two
    // steps of 2 s, which leaves room within the 10 s given to runTask. A test of the limit itself
    // has to call fetchOnline directly.
    std::optional<Lyrics> fetch(LyricsQuery query) {
        query.stepLimit = 2s;
        return runTask(LyricsService::fetchOnline(std::move(query)), 10s);
    }
    // Returns the message of a std::runtime_error, or an empty string when the call ends normally.
    // Other exception types pass through and fail the test.
    static QString errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const std::runtime_error& error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    }

    testing_support::TemporaryPreferences m_preferences;
    LyricsApiServer m_server;
};

// The 700 ms show how the duration is sent: the request carries whole seconds, cut and not
// rounded, so 200.7 s becomes 200.
const LyricsQuery kFull{
    .title = u"Song"_s, .artist = u"Artist"_s, .album = u"Album"_s, .duration = 200'700ms};

// An exact match ends the lookup, so exactly one request is made and the search is not asked.
TEST_F(LyricsOnline, ExactMatchFirst) {
    m_server.setGet({LyricsApiServer::Mode::Json,
                     R"({"duration":200,"syncedLyrics":"[00:01]got\n[00:02]it"})"});
    const std::optional<Lyrics> lyrics = fetch(kFull);
    ASSERT_TRUE(lyrics);
    EXPECT_TRUE(lyrics->synced());
    EXPECT_EQ(lyrics->lines().first().text, u"got"_s);
    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/get");
    EXPECT_EQ(requests[0].rawQuery,
              "track_name=Song&artist_name=Artist&album_name=Album&duration=200");
    EXPECT_THAT(requests[0].userAgent, ::testing::StartsWith("Vexalune ("));
}

// Not found is an ordinary answer that leads on to the search. That request leaves out album and
// duration; the duration is applied to the results instead, where 250 s is over 49 s away and 201
// s is 0.3 s away.
TEST_F(LyricsOnline, NotFoundFallsThroughToTheSearch) {
    m_server.setGet({LyricsApiServer::Mode::NotFound, {}});
    m_server.setSearch(
        {LyricsApiServer::Mode::Json,
         R"([{"duration":250,"plainLyrics":"far"},{"duration":201,"plainLyrics":"near"}])"});
    const std::optional<Lyrics> lyrics = fetch(kFull);
    ASSERT_TRUE(lyrics);
    EXPECT_EQ(lyrics->lines().first().text, u"near"_s);
    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/api/search");
    EXPECT_EQ(requests[1].rawQuery, "track_name=Song&artist_name=Artist");
}

// The queries lack the album, the artist and the duration in turn, and each goes straight to the
// search. The server keeps its list across fetches, hence three requests. A missing artist is left
// out of the query string instead of being sent empty.
TEST_F(LyricsOnline, ExactMatchNeedsArtistAlbumAndDuration) {
    m_server.setSearch({LyricsApiServer::Mode::Json, "[]"});
    for (LyricsQuery query : {LyricsQuery{.title = u"T"_s, .artist = u"A"_s, .duration = 100s},
                              LyricsQuery{.title = u"T"_s, .album = u"B"_s, .duration = 100s},
                              LyricsQuery{.title = u"T"_s, .artist = u"A"_s, .album = u"B"_s}}) {
        EXPECT_FALSE(fetch(query).has_value());
    }
    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.path, "/api/search");
    }
    EXPECT_EQ(requests[1].rawQuery, "track_name=T");
}

// These characters have a meaning of their own in a query string: a bare & would split the title
// and a bare + would arrive as a space. Exactly two parameters on arrival show that nothing was
// split off.
TEST_F(LyricsOnline, ValuesArriveIntact) {
    m_server.setSearch({LyricsApiServer::Mode::NotFound, {}});
    const QString title = u"AC/DC & Rock + Roll #1 ?=;%"_s;
    const QString artist = u"Мёртвый + 猫"_s;
    EXPECT_FALSE(fetch(LyricsQuery{.title = title, .artist = artist}).has_value());
    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& params = requests[0].params;
    ASSERT_EQ(params.count("track_name"), 1u);
    EXPECT_EQ(QString::fromStdString(params.find("track_name")->second), title);
    EXPECT_EQ(QString::fromStdString(params.find("artist_name")->second), artist);
    EXPECT_EQ(params.size(), 2u);
}

// A title alone skips the exact match, so only the search answer needs setting. Each of these must
// throw, which lets a caller tell a failed lookup from a song without lyrics.
TEST_F(LyricsOnline, Failures) {
    struct Case {
        LyricsApiServer::Mode mode;
        const char* message;
    };
    const std::vector<Case> cases{
        {LyricsApiServer::Mode::ServerError, "LRCLIB 500"},
        {LyricsApiServer::Mode::BadUtf8, "LRCLIB answer is not UTF-8"},
        {LyricsApiServer::Mode::BadJson, "LRCLIB answer is not JSON"},
        {LyricsApiServer::Mode::Huge, "LRCLIB response too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        m_server.setSearch({c.mode, {}});
        EXPECT_EQ(errorOf([&] { fetch(LyricsQuery{.title = u"x"_s}); }),
                  QString::fromLatin1(c.message));
    }
}

// The lower bound allows 10 ms of timer slack under the 200 ms limit. The upper one lies below
// runTask's own 5 s, so the end must come from the step limit.
TEST_F(LyricsOnline, StallEndsAtTheStepLimit) {
    m_server.setSearch({LyricsApiServer::Mode::Stall, {}});
    QElapsedTimer clock;
    clock.start();
    const QString error = errorOf([&] {
        runTask(LyricsService::fetchOnline(LyricsQuery{.title = u"x"_s, .stepLimit = 200ms}), 5s);
    });
    EXPECT_TRUE(error.startsWith(u"LRCLIB timed out"_s)) << error.toStdString();
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_LT(clock.elapsed(), 3000);
}

// Both answers are valid JSON of the wrong shape. They count as no result, whereas text that is
// not JSON at all throws.
TEST_F(LyricsOnline, NotAnArrayIsNothing) {
    m_server.setSearch({LyricsApiServer::Mode::Json, R"({"plainLyrics":"x"})"});
    EXPECT_FALSE(fetch(LyricsQuery{.title = u"x"_s}).has_value());
    m_server.setSearch({LyricsApiServer::Mode::Json, "null"});
    EXPECT_FALSE(fetch(LyricsQuery{.title = u"x"_s}).has_value());
}

} // namespace
} // namespace music_test
