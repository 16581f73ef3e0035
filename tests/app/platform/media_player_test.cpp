// What only libmpv itself can show: tracks of real files, per-file resets, request headers on
// the wire, a second core, the numeric locale, its error texts and the raw property access.
#include "app/platform/media_input_check.h"
#include "app/platform/media_player.h"
#include "app/platform/media_player_error.h"
#include "app/platform/mpv_core.h"
#include "app/platform/mpv_names.h"
#include "tests/app/platform/media_player_task_end.h"
#include "tests/support/case_name.h"
#include "tests/support/player_media_fixtures.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

#include <clocale>
#include <cstdlib>
#include <cstring>

using namespace std::chrono_literals;
using media_player_tests::recordEnd;
using testing_support::PlayerMediaFixtures;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// Exercises the libmpv player with real files, a loopback HTTP server and changed process
// settings. Most tests build a player with no window, run requests through runTask, and poll
// state() with waitUntil, because libmpv's reports arrive through the event loop. Helper objects
// keep the request heads a server received, or change environment variables or the numeric locale
// for one test and set them again afterwards. The last group announces, attaches and detaches
// video outputs, and checks when an open may go on and which output the core is left with.
MediaPlayerConfig silent() {
    return MediaPlayerConfig{.vo = QStringLiteral("null"), .ao = {}};
}

// Loads an item without starting it, so that a test can look at it without racing against the end
// of a short file.
OpenOptions paused() {
    return OpenOptions{.start = {}, .headers = {}, .play = false};
}

QStringList idsOf(const QList<MediaTrack>& tracks) {
    QStringList ids;
    for (const MediaTrack& track : tracks) {
        ids.append(track.id);
    }
    return ids;
}

TEST(MediaPlayer, ListsTheTracksOfAFileWithTwoAudioAndTwoSubtitleTracks) {
    MediaPlayer player(silent());
    runTask(player.open(PlayerMediaFixtures::instance().multiTrackMkv(), paused()));
    const MediaTracks& tracks = player.state().tracks;
    // The choices "auto" and "no" come before the file's own tracks, so the first real track is at
    // index 2. Track ids count from 1 within each kind, which is why audio and subtitles both have
    // a "1".
    EXPECT_EQ(idsOf(tracks.audio), (QStringList{u"auto"_qs, u"no"_qs, u"1"_qs, u"2"_qs}));
    EXPECT_EQ(idsOf(tracks.subtitle), (QStringList{u"auto"_qs, u"no"_qs, u"1"_qs, u"2"_qs}));
    EXPECT_EQ(idsOf(tracks.video), (QStringList{u"auto"_qs, u"no"_qs, u"1"_qs}));
    EXPECT_EQ(tracks.audio.at(2).title, u"Commentary");
    EXPECT_EQ(tracks.audio.at(2).language, u"eng");
    // A track without a title reports an empty one, and no title is made up from its language.
    EXPECT_EQ(tracks.audio.at(3).title, u"");
    EXPECT_EQ(tracks.audio.at(3).language, u"ger");
    EXPECT_EQ(tracks.subtitle.at(2).title, u"English");
    EXPECT_EQ(tracks.subtitle.at(3).title, u"");
    // Subtitles start off; the first audio track plays.
    EXPECT_TRUE(waitUntil([&] { return player.state().track.audio == u"1"; }));
    EXPECT_EQ(player.state().track.subtitle, u"no");
}

TEST(MediaPlayer, TrackChoicesApplyAndDoNotCarryOverToTheNextItem) {
    MediaPlayer player(silent());
    const QString mkv = PlayerMediaFixtures::instance().multiTrackMkv();
    runTask(player.open(mkv, paused()));
    // Both choices differ from what a fresh item gets, audio "1" and subtitle "no", so a choice
    // that carried over would be visible after the second open.
    runTask(player.selectAudioTrack(u"2"_qs));
    runTask(player.selectSubtitleTrack(u"1"_qs));
    ASSERT_TRUE(waitUntil([&] {
        return player.state().track.audio == u"2" && player.state().track.subtitle == u"1";
    }));
    // The pause must not carry over either: the next open uses the default options and is expected
    // to play.
    runTask(player.pause());
    runTask(player.open(mkv));
    EXPECT_TRUE(waitUntil([&] {
        return player.state().track.audio == u"1" && player.state().track.subtitle == u"no" &&
               player.state().playing;
    })) << player.state().track.audio.toStdString()
        << player.state().track.subtitle.toStdString();
}

TEST(MediaPlayer, AddedSubtitleFileIsListedAsExternalAndSelected) {
    MediaPlayer player(silent());
    runTask(player.open(PlayerMediaFixtures::instance().clip(3), paused()));
    runTask(player.addSubtitle(PlayerMediaFixtures::instance().subtitleFile()));
    // The clip brings no subtitles, so the list holds "auto", "no" and the added file, at index 2.
    ASSERT_TRUE(waitUntil([&] { return player.state().tracks.subtitle.size() == 3; }));
    const MediaTrack& added = player.state().tracks.subtitle.at(2);
    EXPECT_TRUE(added.isExternal);
    EXPECT_EQ(added.externalFilename, PlayerMediaFixtures::instance().subtitleFile());
    EXPECT_TRUE(waitUntil([&] { return player.state().track.subtitle == added.id; }));
    // Added subtitles pass a location check as well: this scheme is refused although the player is
    // in working order.
    EXPECT_THROW(runTask(player.addSubtitle(u"lavf://x.srt"_qs)), MediaPlayerError);
}

TEST(MediaPlayer, PlaysVideoMeantForTheVideoItemBeforeAnyItemExists) {
    // Music holds the shared player with no video item on screen.
    MediaPlayer player(MediaPlayerConfig{.vo = QStringLiteral("libmpv"), .ao = {}});
    runTask(player.open(PlayerMediaFixtures::instance().clip(3)));
    // A position past 500 ms shows that playback really advances, which the end of the open alone
    // would not.
    EXPECT_TRUE(waitUntil([&] { return player.state().position > 500ms; }));
    EXPECT_EQ(player.state().width, 320);
}

TEST(MediaPlayer, ReportsTheVideoSizeWithoutAVideoOutput) {
    MediaPlayer player(silent());
    runTask(player.open(PlayerMediaFixtures::instance().clip(3)));
    // The size is waited for separately, because it can be reported after the open has finished.
    EXPECT_TRUE(waitUntil([&] { return player.state().width == 320; }));
    EXPECT_EQ(player.state().height, 240);
}

// A loopback HTTP server that serves one file and records the request heads it got.
class RecordingServer : public QObject {
public:
    explicit RecordingServer(QByteArray body) : m_body(std::move(body)) {
        // No port is given, so the system picks a free one and url() reads it back. Connections
        // are announced through the event loop, so connecting the signal after listening misses
        // none.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                // The socket is deleted later, since it is still emitting its own signal at this
                // point.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString& path) const {
        return u"http://127.0.0.1:%1/%2"_qs.arg(m_server.serverPort()).arg(path);
    }
    const QList<QByteArrayList>& heads() const { return m_heads; }

private:
    // A request head can arrive in pieces, so bytes are gathered per socket until the blank line
    // that ends it. If the first read stops in the middle of a header line, nothing is recorded or
    // answered until the rest has come.
    void serve(QTcpSocket* socket) {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        // Splitting at the line feed leaves a carriage return on the lines, which headHas trims
        // away.
        m_heads.append(pending.left(end).split('\n'));
        pending.clear();
        // The length lets the client know when the body is complete, and the close header
        // announces the disconnect that follows.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " +
                      QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n");
        socket->write(m_body);
        // Qt closes the connection only after the bytes written above have been sent, so the body
        // is not cut off.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_body;
    QMap<QTcpSocket*, QByteArray> m_pending;
    QList<QByteArrayList> m_heads;
};

// An unreadable file gives an empty array, the same result as an empty file.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares whole lines, case included, after trimming white space at both ends; a header that
// merely contains the text does not count.
bool headHas(const QByteArrayList& head, const QByteArray& line) {
    for (const QByteArray& got : head) {
        if (got.trimmed() == line) {
            return true;
        }
    }
    return false;
}

TEST(MediaPlayer, HeaderValueWithACommaReachesTheServerIntact) {
    RecordingServer server(fileBytes(PlayerMediaFixtures::instance().song(3)));
    MediaPlayer player(silent());
    // libmpv keeps request headers as a comma-separated list. Without escaping, the first value
    // would be cut after "Linux" and the second after "a", and the rest of each would be taken for
    // another header.
    const MediaHeaders headers{{u"User-Agent"_qs, u"Vexalune/1.0 (X11; Linux, like Gecko)"_qs},
                               {u"Referer"_qs, u"http://127.0.0.1/a,b"_qs}};
    runTask(player.open(server.url(u"song.mp3"_qs),
                        OpenOptions{.start = {}, .headers = headers, .play = false}));
    // Stops the test here if no request came, because first() must not be called on an empty list.
    ASSERT_FALSE(server.heads().isEmpty());
    EXPECT_TRUE(
        headHas(server.heads().first(), "User-Agent: Vexalune/1.0 (X11; Linux, like Gecko)"));
    EXPECT_TRUE(headHas(server.heads().first(), "Referer: http://127.0.0.1/a,b"));

    // The next item without headers sends none of them.
    runTask(player.open(server.url(u"again.mp3"_qs), paused()));
    // Exactly two heads means one request for each open, so last() belongs to the item without
    // headers.
    ASSERT_EQ(server.heads().size(), 2);
    for (const QByteArray& line : server.heads().last()) {
        EXPECT_FALSE(line.startsWith("Referer")) << line.toStdString();
    }
}

// Clearing request headers that the core does not hold is answered at once (no turn of
// libmpv's events); once an item's headers are set, a clear goes to libmpv and takes them away.
TEST(MediaPlayer, ClearingHeadersIsAnsweredAtOnceOnlyWhenNoneAreSet) {
    RecordingServer server(fileBytes(PlayerMediaFixtures::instance().song(3)));
    MediaPlayer player(silent());
    const QString name = u"http-header-fields"_qs;
    // Nothing runs the event loop between the call and the check, so a ready task must have
    // finished within the call itself.
    EXPECT_TRUE(player.setPropertyText(name, QString()).isReady());

    runTask(player.open(
        server.url(u"song.mp3"_qs),
        OpenOptions{.start = {}, .headers = {{u"Referer"_qs, u"http://a/"_qs}}, .play = false}));
    // The task is kept in a variable so that it can be seen unfinished first and then run to its
    // end.
    QCoro::Task<void> clearing = player.setPropertyText(name, QString());
    EXPECT_FALSE(clearing.isReady()) << "a clear of set headers was answered without libmpv";
    runTask(std::move(clearing));
    EXPECT_EQ(runTask(player.propertyText(name)), QString());
    EXPECT_TRUE(player.setPropertyText(name, QString()).isReady());

    // An item opened without headers leaves none to clear.
    runTask(player.open(
        server.url(u"again.mp3"_qs),
        OpenOptions{.start = {}, .headers = {{u"Referer"_qs, u"http://b/"_qs}}, .play = false}));
    // This open has to take away the headers of the item before it. Only then can the clear below
    // be answered at once again.
    runTask(player.open(server.url(u"third.mp3"_qs), paused()));
    EXPECT_TRUE(player.setPropertyText(name, QString()).isReady());
    EXPECT_EQ(runTask(player.propertyText(name)), QString());
}

struct HeaderCase {
    const char* name;
    QString key;
    QString value;
    // Test names and failure messages show the case's name.
    friend void PrintTo(const HeaderCase& value, std::ostream* out) { *out << value.name; }
};

class RefusedHeader : public ::testing::TestWithParam<HeaderCase> {};

// The server offers a playable file, so a request that slipped through would be answered and
// recorded. An empty list of heads therefore shows that the refusal came before any connection was
// used.
TEST_P(RefusedHeader, IsRefusedAndNothingIsRequested) {
    RecordingServer server(fileBytes(PlayerMediaFixtures::instance().song(3)));
    MediaPlayer player(silent());
    const MediaHeaders headers{{GetParam().key, GetParam().value}};
    try {
        runTask(player.open(server.url(u"song.mp3"_qs),
                            OpenOptions{.start = {}, .headers = headers, .play = false}));
        ADD_FAILURE() << "the open succeeded";
    } catch (const MediaPlayerError& error) {
        EXPECT_EQ(error.reason(), MediaPlayerError::Reason::Refused);
    }
    // Handles waiting events once, so that a connection already made could still be recorded
    // before the list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.heads().isEmpty());
}

// A line feed is enough for a refusal, with or without a carriage return, and names are checked as
// well as values. For example "X-A" with the value "1\nX-B: 2" would otherwise reach the server as
// two header lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedHeader,
    ::testing::Values(HeaderCase{"CarriageReturnLineFeedInValue", u"X-A"_qs, u"1\r\nX-B: 2"_qs},
                      HeaderCase{"LineFeedInValue", u"X-A"_qs, u"1\nX-B: 2"_qs},
                      HeaderCase{"NulInValue", u"X-A"_qs, u"1"_qs + QChar(0) + u"2"_qs},
                      HeaderCase{"LineBreakInName", u"X-A\r\nX-B"_qs, u"1"_qs},
                      HeaderCase{"ColonInName", u"X-A: 1\r"_qs, u"1"_qs},
                      HeaderCase{"EmptyName", u""_qs, u"1"_qs}),
    testing_support::CaseName{});

struct LocationCase {
    const char* name;
    QString location;
    bool allowed;
    // Test names and failure messages show the case's name.
    friend void PrintTo(const LocationCase& value, std::ostream* out) { *out << value.name; }
};

class Location : public ::testing::TestWithParam<LocationCase> {};

// Asks the check directly and needs no player: a result with a value means the location is
// accepted.
TEST_P(Location, IsAllowedOnlyForPlayableSchemesAndAbsolutePaths) {
    EXPECT_EQ(MediaInputCheck::playerLocation(GetParam().location).has_value(), GetParam().allowed);
}

// Schemes are matched without regard to case. A file address is accepted without a host but
// refused with one, while an http address needs one. The refused schemes are libmpv's own ways to
// reach devices, descriptors, edit lists or in-memory data. An absolute path is still refused when
// it contains a line break.
INSTANTIATE_TEST_SUITE_P(
    Cases, Location,
    ::testing::Values(LocationCase{"AbsolutePath", u"/home/u/a b.mkv"_qs, true},
                      LocationCase{"FileUrl", u"file:///home/u/a.mkv"_qs, true},
                      LocationCase{"Https", u"https://cdn.example/a.m3u8"_qs, true},
                      LocationCase{"Rtsp", u"rtsp://10.0.0.2/cam"_qs, true},
                      LocationCase{"UpperCaseScheme", u"HTTP://example.com/a"_qs, true},
                      LocationCase{"Srt", u"srt://10.0.0.2:9000"_qs, true},
                      LocationCase{"RelativePath", u"videos/a.mkv"_qs, false},
                      LocationCase{"CaptureDevice", u"av://v4l2:/dev/video0"_qs, false},
                      LocationCase{"Lavf", u"lavf://file:/etc/passwd"_qs, false},
                      LocationCase{"FileDescriptor", u"fd://0"_qs, false},
                      LocationCase{"Edl", u"edl://a.mkv,0,10"_qs, false},
                      LocationCase{"Memory", u"memory://abc"_qs, false},
                      LocationCase{"RemoteFileUrl", u"file://host/share/a.mkv"_qs, false},
                      LocationCase{"HttpWithoutHost", u"http:///a"_qs, false},
                      LocationCase{"Empty", u""_qs, false},
                      LocationCase{"LineBreak", u"/a\n/b"_qs, false}),
    testing_support::CaseName{});

TEST(MediaPlayer, APlayerMadeOnFirstUseAndDisposedOfUnusedNeverMakesItsCore) {
    std::unique_ptr<MediaPlayer> player = MediaPlayer::madeOnFirstUse(silent());
    // Disposal must not make a core merely to end it again, and the open that follows must fail
    // instead of making one late.
    runTask(player->dispose());
    EXPECT_EQ(player->core(), nullptr);
    try {
        runTask(player->open(PlayerMediaFixtures::instance().clip(2), paused()));
        ADD_FAILURE() << "a disposed player opened";
    } catch (const MediaPlayerError& error) {
        EXPECT_EQ(error.reason(), MediaPlayerError::Reason::Disposed);
    }
}

// A core that does not start (here: a video output option libmpv refuses) fails every request with
// libmpv's reason, whether the first request makes it or a worker made it before.
TEST(MediaPlayer, APlayerMadeOnFirstUseWhoseCoreDoesNotStartFailsItsRequests) {
    // Both ways of making the core have to end in the same errors, so the same checks run for
    // each.
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "made by a worker" : "made by the first request");
        MediaPlayerConfig config = silent();
        config.vo = u"null:no-such-suboption=1"_qs;
        std::unique_ptr<MediaPlayer> player = MediaPlayer::madeOnFirstUse(config);
        if (prepared) {
            player->prepareCore();
        }
        // A generic lambda, because the requests return tasks of different types: the open yields
        // nothing, the property read yields text. It also checks that the message names the
        // refused option, so that the caller learns libmpv's reason and not just that something
        // failed.
        const auto reasonOf = [](auto task) {
            try {
                runTask(std::move(task));
            } catch (const MediaPlayerError& error) {
                EXPECT_NE(std::string(error.what()).find("option vo"), std::string::npos)
                    << error.what();
                return error.reason();
            }
            ADD_FAILURE() << "a request of a player without a core succeeded";
            return MediaPlayerError::Reason::Disposed;
        };
        EXPECT_EQ(reasonOf(player->open(PlayerMediaFixtures::instance().clip(2), paused())),
                  MediaPlayerError::Reason::Rejected);
        // The failure is not used up by the first request: later ones of another kind report the
        // same reason.
        EXPECT_EQ(reasonOf(player->setVolume(40)), MediaPlayerError::Reason::Rejected);
        EXPECT_EQ(reasonOf(player->propertyText(u"pause"_qs)), MediaPlayerError::Reason::Rejected);
        EXPECT_EQ(player->core(), nullptr);
        // A player that never got a core can still be disposed of without an error.
        runTask(player->dispose());
    }
}

TEST(MediaPlayer, SecondCorePlaysAlongsideTheFirstAndIsDisposedOf) {
    MediaPlayer player(silent());
    std::unique_ptr<AbstractMediaPlayer> tail = runTask(player.createIndependent());
    ASSERT_NE(tail, nullptr);
    ASSERT_NE(tail->mpv(), nullptr);
    runTask(player.open(PlayerMediaFixtures::instance().song(4)));
    runTask(tail->open(PlayerMediaFixtures::instance().clip(3)));
    // Waits until both have moved past 300 ms at the same moment, which shows that neither core
    // holds the other up.
    ASSERT_TRUE(waitUntil([&] {
        return player.state().playing && tail->state().playing && player.state().position > 300ms &&
               tail->state().position > 300ms;
    }));
    runTask(tail->setVolume(40));
    ASSERT_TRUE(waitUntil([&] { return tail->state().volume == 40; }));
    // The volume belongs to each core: setting the second to 40 leaves the first at 100.
    EXPECT_EQ(player.state().volume, 100);
    runTask(tail->dispose());
    tail.reset();
    // Taken after the second core has gone, so the 200 ms of progress below can only come from
    // playback that outlived it.
    const auto before = player.state().position;
    EXPECT_TRUE(waitUntil([&] { return player.state().position > before + 200ms; }));
}

// Sets environment variables for its lifetime and puts the earlier values back.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::initializer_list<std::pair<const char*, QByteArray>> values) {
        for (const auto& [name, value] : values) {
            // The old value is read before the new one is written, as qputenv overwrites it.
            m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            qputenv(name, value);
        }
    }
    ~ScopedEnvironment() {
        for (const Saved& saved : m_saved) {
            if (saved.was) {
                qputenv(saved.name, saved.value);
            } else {
                qunsetenv(saved.name);
            }
        }
    }
    // A copy would put the old values back a second time, possibly while the original is still in
    // use.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    struct Saved {
        const char* name;
        // qgetenv returns an empty array both for an unset variable and for an empty one. This
        // flag tells them apart, so an unset variable is removed again and not left behind empty.
        bool was;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};

// Where no sound server runs the real output cannot open: the shared core and a second core
// (the crossfade's tail) both still play an audio-only file, silently, to its end.
struct CoreCase {
    const char* name;
    bool secondCore;
};

class NoSoundServer : public ::testing::TestWithParam<CoreCase> {};

TEST_P(NoSoundServer, AnAudioOnlyFileStillPlays) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString song = PlayerMediaFixtures::instance().song(4);
    ASSERT_FALSE(song.isEmpty());
    // Set before the players are made, and declared before them so that it is destroyed after
    // them; the values hold for their whole lifetime. The socket path lies in a fresh temporary
    // folder where nothing listens, so the connection to a sound server fails.
    const ScopedEnvironment environment{
        {mpv_names::aoEnvironment, QByteArrayLiteral("pulse")},
        {"PULSE_SERVER", "unix:" + QFile::encodeName(dir.filePath(u"nowhere"_qs))},
    };
    MediaPlayer shared(MediaPlayerConfig{.vo = QStringLiteral("null"), .ao = u"pulse"_qs});
    // Declared after the shared player, so the second one is destroyed first. The pointer below
    // selects the core under test, and the steps after it are the same for both.
    std::unique_ptr<AbstractMediaPlayer> tail;
    AbstractMediaPlayer* player = &shared;
    if (GetParam().secondCore) {
        tail = runTask(shared.createIndependent());
        ASSERT_NE(tail, nullptr);
        player = tail.get();
    }
    runTask(player->open(song));
    // More than a second of progress shows that the file keeps time without a sound device. A file
    // that was skipped or rushed through would be caught by the completion check that follows.
    EXPECT_TRUE(waitUntil([&] { return player->state().position > 1s; }, 10s))
        << "the file ended or stood still at " << player->state().position.count() << " ms";
    EXPECT_FALSE(player->state().completed);
    if (tail) {
        runTask(tail->dispose());
    }
}

INSTANTIATE_TEST_SUITE_P(Cores, NoSoundServer,
                         ::testing::Values(CoreCase{"SharedCore", false},
                                           CoreCase{"SecondCore", true}),
                         testing_support::CaseName{});

// Linux lists one folder for each thread of the process here, so the count includes threads
// started by libraries.
int threadCount() {
    return static_cast<int>(
        QDir(u"/proc/self/task"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

TEST(MediaPlayer, DisposedSecondCoresLeaveNoThreadsBehind) {
    MediaPlayer player(silent());
    // Each round makes, uses and disposes of one extra core, and the player object itself goes at
    // the end of the round.
    auto cycle = [&player](int times) {
        for (int i = 0; i < times; ++i) {
            std::unique_ptr<AbstractMediaPlayer> tail = runTask(player.createIndependent());
            runTask(tail->open(PlayerMediaFixtures::instance().song(3)));
            runTask(tail->dispose());
        }
    };
    cycle(3); // the worker pool that starts and ends cores has its threads from here on
    const int settled = threadCount();
    cycle(10);
    // The pool may still grow to its limit; ten leaked cores would add several threads each.
    EXPECT_LE(threadCount(), settled + QThreadPool::globalInstance()->maxThreadCount());
}

TEST(MediaPlayer, RawPropertiesAndCommandsReachLibmpv) {
    MediaPlayer player(silent());
    // The backend is borrowed from the player, which has to outlive each use of it.
    MpvBackend* mpv = player.mpv();
    ASSERT_NE(mpv, nullptr);
    // The value goes in as "200" and comes back as "200.000000", because libmpv stores a number
    // and formats it itself. Comparing the text that was sent would fail.
    runTask(mpv->setPropertyText(QString::fromLatin1(mpv_names::property::volumeMax), u"200"_qs));
    EXPECT_EQ(runTask(mpv->propertyText(QString::fromLatin1(mpv_names::property::volumeMax))),
              u"200.000000");
    // An error code from libmpv surfaces as an exception from the task.
    EXPECT_THROW(runTask(mpv->setPropertyText(u"no-such-property"_qs, u"1"_qs)), MediaPlayerError);
    runTask(player.open(PlayerMediaFixtures::instance().clip(3), paused()));
    // The equals sign asks libmpv for the raw value, in seconds, instead of a clock-style text.
    // The result therefore starts with "3." for the 3-second clip.
    const QVariant result = runTask(mpv->command({u"expand-text"_qs, u"${=duration}"_qs}));
    EXPECT_TRUE(result.toString().startsWith(u"3.")) << result.toString().toStdString();
}

TEST(MediaPlayer, RunsNoneOfLibmpvsBuiltInScripts) {
    MediaPlayer player(silent());
    MpvBackend* mpv = player.mpv();
    ASSERT_NE(mpv, nullptr);
    const QString message = QString::fromLatin1(mpv_names::command::scriptMessageTo);
    // The player's own client takes a message, so a refusal below means the script is absent.
    EXPECT_NO_THROW(runTask(mpv->command({message, u"main"_qs, u"ping"_qs})));
    // Sending to a client that does not exist is an error in libmpv, so the exception shows that
    // no script runs under that name.
    for (const QString& script :
         {u"stats"_qs, u"console"_qs, u"auto_profiles"_qs, u"osc"_qs, u"ytdl_hook"_qs}) {
        EXPECT_THROW(runTask(mpv->command({message, script, u"ping"_qs})), MediaPlayerError)
            << script.toStdString() << " runs";
    }
    namespace o = mpv_names::option;
    // The options are read as well, because a script that was merely slow to start would also
    // refuse the message above. A "no" shows that it was not asked for.
    for (const char* option : {o::loadStatsOverlay, o::loadOsdConsole, o::loadAutoProfiles, o::osc,
                               o::ytdl, o::loadScripts}) {
        EXPECT_EQ(runTask(mpv->propertyText(QString::fromLatin1(option))).toStdString(), "no")
            << option;
    }
}

struct ErrorTextCase {
    const char* name;
    // A function and not a path, so the media fixtures are first needed when the test runs and not
    // when the table is registered.
    QString (*location)();
    const char* text;
    // Test names and failure messages show the case's name.
    friend void PrintTo(const ErrorTextCase& value, std::ostream* out) { *out << value.name; }
};

class ErrorText : public ::testing::TestWithParam<ErrorTextCase> {};

// The failure detection of the video player matches these texts of libmpv 0.35.
TEST_P(ErrorText, OfAnUnopenableFileContainsTheExpectedText) {
    MediaPlayer player(silent());
    QStringList texts;
    // Connected before the open, so texts sent while it is still failing are collected too.
    QObject::connect(&player, &AbstractMediaPlayer::errorText,
                     [&texts](const QString& text) { texts.append(text); });
    EXPECT_THROW(runTask(player.open(GetParam().location())), MediaPlayerError);
    // Texts can arrive after the open has failed, and one failure can bring several. The wait
    // therefore accepts a match in any of them.
    EXPECT_TRUE(waitUntil([&] {
        return std::any_of(texts.cbegin(), texts.cend(), [](const QString& text) {
            return text.contains(QLatin1String(GetParam().text));
        });
    })) << texts.join(u" | "_qs).toStdString();
}

// The two cases fail at different stages: the missing file cannot be opened at all, while the junk
// file opens but has no format that libmpv knows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorText,
    ::testing::Values(ErrorTextCase{"MissingFile",
                                    [] { return PlayerMediaFixtures::instance().missing(); },
                                    "Failed to open"},
                      ErrorTextCase{"JunkBytes",
                                    [] { return PlayerMediaFixtures::instance().junk(); },
                                    "Failed to recognize file format"}),
    testing_support::CaseName{});

// A German numeric locale (decimal comma), as QGuiApplication sets it from LANG=de_DE.UTF-8.
class GermanNumericLocale {
public:
    GermanNumericLocale() {
        const QString path = m_dir.path();
        // Builds the locale into the temporary folder, so it need not be installed on the system.
        // QProcess returns a negative number when the program cannot be started, so this case also
        // leaves the guard inactive.
        const int made =
            QProcess::execute(u"localedef"_qs, {u"-i"_qs, u"de_DE"_qs, u"-f"_qs, u"UTF-8"_qs,
                                                path + u"/de_DE.UTF-8"_qs});
        if (made != 0) {
            return;
        }
        qputenv("LOCPATH", path.toLocal8Bit());
        // Active only if the locale was loaded and its decimal sign really is a comma; otherwise
        // the test would pass without testing anything.
        m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr &&
                   std::strcmp(std::localeconv()->decimal_point, ",") == 0;
        // Only loading the locale needs the folder; other locale calls must not search it.
        qunsetenv("LOCPATH");
    }
    // The locale belongs to the whole process, so it is set back for the tests that follow, even
    // when an assertion ends this one early.
    ~GermanNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
    bool active() const { return m_active; }

private:
    QTemporaryDir m_dir;
    bool m_active = false;
};

TEST(MediaPlayer, StartsUnderAGermanNumericLocale) {
    GermanNumericLocale german;
    // The test packages (scripts/install-deps.sh --tests) bring localedef and the locale
    // sources with "locales": without them this is a set-up fault, not a reason to skip.
    ASSERT_TRUE(german.active()) << "localedef could not make de_DE.UTF-8";
    // Declared empty and filled on the next line, so that the construction alone stands inside the
    // check for exceptions.
    std::unique_ptr<MediaPlayer> player;
    ASSERT_NO_THROW(player = std::make_unique<MediaPlayer>(silent()));
    // libmpv refuses to create a core unless the numeric locale is "C", so making the player has
    // to switch it, and it stays switched.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    // A fractional start time shows that decimals work: 1500 ms is 1.5 s, which a comma locale
    // would write as "1,5". The check below leaves 100 ms of slack.
    runTask(player->open(PlayerMediaFixtures::instance().clip(3),
                         OpenOptions{.start = 1500ms, .headers = {}, .play = false}));
    EXPECT_TRUE(waitUntil([&] { return player->state().position >= 1400ms; }));
}

} // namespace

// A video item announced its output: the open waits for it rather than start the item on the
// null output; a stop meanwhile supersedes the waiting open, which then loads nothing.
namespace {

// Asks for libmpv's render API, although the core reports the null output for as long as no item
// is attached.
MediaPlayerConfig drawnThroughAnItem() {
    return MediaPlayerConfig{.vo = QStringLiteral("libmpv"), .ao = {}};
}

TEST(MediaPlayerVideoOutput, AnOpenWaitsForAnExpectedOutputAndGoesOnWhenNoneIsExpected) {
    MediaPlayer player(drawnThroughAnItem());
    player.videoOutputExpected(true);
    // The running task writes to both variables through references, so they are declared before it
    // and outlive it.
    bool done = false;
    std::optional<MediaPlayerError::Reason> failure;
    QCoro::Task<void> opening =
        recordEnd(player.open(PlayerMediaFixtures::instance().redClip(2), paused()), done, failure);
    // The predicate never holds, so this only runs the event loop for 100 ms and gives an open
    // that does not wait the time to show itself.
    waitUntil([] { return false; }, 100ms);
    EXPECT_FALSE(done);
    EXPECT_TRUE(player.state().playlist.entries.isEmpty()) << "the file loaded before the output";
    player.videoOutputExpected(false); // the item's render context failed or the item went
    // Ending the expectation is enough to release the open: no output was attached, and it still
    // finishes without an error.
    ASSERT_TRUE(waitUntil([&] { return done; }, 10s));
    EXPECT_FALSE(failure.has_value());
    EXPECT_EQ(player.state().playlist.entries.size(), 1);
}

// Two items show the core while one page gives way to the next: the core keeps drawing through
// libmpv's render API until the last of them has gone. (No file is opened here: without an item's
// render context libmpv's video output cannot start; opens through an item are tested with it.)
TEST(MediaPlayerVideoOutput, TheCoreLeavesTheRenderApiOnlyWhenItsLastItemGoes) {
    MediaPlayer player(drawnThroughAnItem());
    // Reads the property from libmpv at each call, so the checks see the core's real output and
    // not the player's own count.
    const auto vo = [&] { return runTask(player.propertyText(QStringLiteral("vo"))); };
    EXPECT_EQ(vo(), QStringLiteral("null")) << "no item shows the core yet";
    player.videoOutputAttached();
    // Attachments are counted: two calls need two detachments before the output changes back.
    player.videoOutputAttached();
    EXPECT_EQ(vo(), QStringLiteral("libmpv"));
    player.videoOutputDetached();
    EXPECT_EQ(vo(), QStringLiteral("libmpv")) << "an item still shows the core";
    player.videoOutputDetached();
    EXPECT_EQ(vo(), QStringLiteral("null"));
    player.videoOutputDetached(); // one too many changes nothing
    // The surplus detachment must not push the count below zero. At minus one, this attachment
    // would only bring it back to zero and the output would stay null.
    player.videoOutputAttached();
    EXPECT_EQ(vo(), QStringLiteral("libmpv"));
}

// The window's render thread switches a core to the render API as soon as the item's render
// context exists; the item then attaches, or goes before it could.
struct EarlySwitchCase {
    const char* name;
    bool switchedEarly;
    bool attached;
    // Read once the expectation has ended but before an attached item is detached; after that
    // detachment the output is expected to be null in any case.
    const char* voAfterTheExpectationEnds;
};

const EarlySwitchCase kEarlySwitch[] = {
    {"TheItemAttachesAndTheCoreKeepsTheRenderApi", true, true, "libmpv"},
    {"TheItemWentBeforeAttachingAndTheCoreGoesBackToTheNullOutput", true, false, "null"},
    {"NoEarlySwitchLeavesTheNullOutput", false, false, "null"},
};

class EarlySwitch : public ::testing::TestWithParam<EarlySwitchCase> {};

TEST_P(EarlySwitch, LeavesTheOutputThatTheItemsOnScreenNeed) {
    const EarlySwitchCase& c = GetParam();
    MediaPlayer player(drawnThroughAnItem());
    const auto vo = [&] { return runTask(player.propertyText(QStringLiteral("vo"))); };
    player.videoOutputExpected(true);
    if (c.switchedEarly) {
        // What MpvWindowOutput does on the render thread.
        player.core()->markOutputSwitchedEarly();
        // The mark is set before the property, so the player can already know of the switch when
        // the output changes. The change bypasses the count of attached items.
        runTask(player.setPropertyText(QStringLiteral("vo"), QStringLiteral("libmpv")));
    }
    if (c.attached) {
        player.videoOutputAttached();
    }
    // This call settles the output: with the mark set and no item attached, the core goes back to
    // null, while an attached item keeps it on the render API.
    player.videoOutputExpected(false);
    EXPECT_EQ(vo(), QString::fromLatin1(c.voAfterTheExpectationEnds));
    if (c.attached) {
        player.videoOutputDetached();
        EXPECT_EQ(vo(), QStringLiteral("null")) << "the last item went";
    }
    EXPECT_FALSE(player.core()->takeOutputSwitchedEarly()) << "the player took the mark";
}

INSTANTIATE_TEST_SUITE_P(Cases, EarlySwitch, ::testing::ValuesIn(kEarlySwitch),
                         testing_support::CaseName{});

TEST(MediaPlayerVideoOutput, AStopWhileAnOpenWaitsForTheOutputSupersedesIt) {
    MediaPlayer player(drawnThroughAnItem());
    player.videoOutputExpected(true);
    bool done = false;
    std::optional<MediaPlayerError::Reason> failure;
    QCoro::Task<void> opening =
        recordEnd(player.open(PlayerMediaFixtures::instance().redClip(2), paused()), done, failure);
    // The stop comes while the open is still held back. Only afterwards does the expectation end,
    // so the released open finds that it has been superseded.
    runTask(player.stop());
    player.videoOutputExpected(false);
    ASSERT_TRUE(waitUntil([&] { return done; }, 10s));
    // An open that succeeded would leave the optional empty, which does not equal the expected
    // reason, so this also rules out success.
    EXPECT_EQ(failure, MediaPlayerError::Reason::Superseded);
    // Allows another 100 ms, so that a file loaded by mistake after the failure would still appear
    // in the playlist.
    waitUntil([] { return false; }, 100ms);
    EXPECT_TRUE(player.state().playlist.entries.isEmpty());
}

} // namespace
