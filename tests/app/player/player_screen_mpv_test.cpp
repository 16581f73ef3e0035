// The player screen on real libmpv (no picture, no sound): a generated clip plays, a closed
// clip resumes where it stopped, and a missing file, a junk file, a stream answering 404 (after
// its one retry from the start) and local files whose open never ends end in the error view.

#include "tests/app/player/file_video.h"
#include "tests/app/player/mpv_player_test.h"

#include "app/library/stores/recent_store.h"
#include "app/network/stream_progress_store.h"
#include "app/platform/media_player.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_prefs.h"
#include "app/player/player_screen_state.h"

#include "support/case_name.h"
#include "support/player_media_fixtures.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using player_test::FileVideo;
using testing_support::PlayerMediaFixtures;
using testing_support::runTask;
using testing_support::waitUntil;

// Answers every request with 404 and counts them.
class NotFoundServer : public QObject {
public:
    NotFoundServer() {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n")) {
                        return;
                    }
                    ++requests;
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                                  "Connection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(path));
    }
    int requests = 0;

private:
    QTcpServer m_server;
};

class PlayerScreenMpvTest : public player_test::MpvPlayerTest {
protected:
    void TearDown() override {
        close();
        MpvPlayerTest::TearDown();
    }

    PlayerScreenState&
    open(const PlayItem& item,
         std::chrono::milliseconds localOpenCheck = FailureWatch::kLocalCheckDelay) {
        PlayerScreenServices services = PlayerScreenServices::defaults();
        services.desktop = false;
        services.localOpenCheck = localOpenCheck;
        screen = std::make_unique<PlayerScreenState>(*handler, services);
        screen->setItems({item});
        screen->start();
        return *screen;
    }
    void close() {
        screen.reset();
        waitUntil([] { return false; }, 200ms);
    }

    std::unique_ptr<PlayerScreenState> screen;
};

TEST_F(PlayerScreenMpvTest, AGeneratedClipPlaysAndResumesWhereItWasClosed) {
    const QString clip = PlayerMediaFixtures::instance().clip(10);
    ASSERT_FALSE(clip.isEmpty());
    const PlayItem item = PlayItem::asset(std::make_shared<FileVideo>(clip));

    PlayerScreenState& state = open(item);
    ASSERT_TRUE(waitUntil([&] { return !state.loading() && mpv->state().position > 200ms; }, 10s));
    EXPECT_FALSE(state.failed());
    EXPECT_GT(mpv->state().duration, 9s);
    EXPECT_EQ(state.title(), clip.section(QLatin1Char('/'), -1));

    runTask(mpv->seek(6s));
    ASSERT_TRUE(waitUntil([&] { return mpv->state().position >= 6s; }, 5s));
    close();
    const std::optional<RecentEntry> kept = RecentStore::progressFor(item.id());
    ASSERT_TRUE(kept.has_value());
    EXPECT_GE(kept->pos, 6000);

    open(item);
    ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }, 10s));
    EXPECT_GE(mpv->state().position, 6s) << "resumed at the kept position";
}

// Right with less than a step left, paused and playing: libmpv lands on the end (and, playing,
// completes), not back where it was; the controls show no time past the end. Playing from 4 s,
// the clip would take 6 s to get there by itself, longer than the wait.
TEST_F(PlayerScreenMpvTest, RightNearTheEndSeeksToTheEnd) {
    // Keyframes every 2 s: none lies after a step from 4 s.
    const QString clip = PlayerMediaFixtures::instance().keyframedClip(10);
    ASSERT_FALSE(clip.isEmpty());
    for (const bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        PlayerScreenState& state = open(PlayItem::asset(std::make_shared<FileVideo>(clip)));
        ASSERT_TRUE(waitUntil([&] { return !state.loading() && mpv->state().duration > 9s; }, 10s));
        if (paused) {
            runTask(mpv->pause());
        }
        runTask(mpv->seek(4s));
        ASSERT_TRUE(waitUntil([&] { return state.controls()->position() >= 4s; }, 5s));
        ASSERT_FALSE(mpv->state().completed);

        EXPECT_TRUE(state.handleKey(Qt::Key_Right));
        const auto duration = mpv->state().duration;
        EXPECT_TRUE(waitUntil([&] { return mpv->state().position >= duration - 200ms; }, 5s))
            << "at " << mpv->state().position.count() << " ms";
        if (!paused) {
            EXPECT_TRUE(waitUntil([&] { return mpv->state().completed; }, 5s));
        }
        EXPECT_LE(state.controls()->position(), duration);
        EXPECT_FALSE(state.failed());
        close();
    }
}

TEST_F(PlayerScreenMpvTest, AMissingFileShowsCouldntOpenTheVideo) {
    const QString missing = PlayerMediaFixtures::instance().missing();
    PlayerScreenState& state = open(PlayItem::asset(std::make_shared<FileVideo>(missing)));
    ASSERT_TRUE(waitUntil([&] { return state.failed(); }, 10s));
    EXPECT_EQ(state.errorTitle(), QStringLiteral("Couldn't open the video"));
    EXPECT_TRUE(state.errorHint().isEmpty());
}

TEST_F(PlayerScreenMpvTest, AJunkFileShowsCouldntOpenTheVideo) {
    const QString junk = PlayerMediaFixtures::instance().junk();
    PlayerScreenState& state = open(PlayItem::network(QUrl::fromLocalFile(junk)));
    ASSERT_TRUE(waitUntil([&] { return state.failed(); }, 10s));
    EXPECT_EQ(state.errorTitle(), QStringLiteral("Couldn't open the video"));
}

TEST_F(PlayerScreenMpvTest, AResumedStreamAnswering404IsRetriedOnceThenShowsTheError) {
    NotFoundServer server;
    const PlayItem item = PlayItem::network(server.url(QStringLiteral("gone.mp4")));
    runTask(StreamProgressStore::save(item.id(), 40000, 100000));
    PlayerScreenState& state = open(item);
    ASSERT_TRUE(waitUntil([&] { return state.failed(); }, 15s));
    EXPECT_EQ(state.errorTitle(), QStringLiteral("Couldn't play this link"));
    EXPECT_EQ(state.errorHint(), QStringLiteral("Check the link and your internet connection"));
    EXPECT_GE(server.requests, 2) << "the first open and its retry from the start";
}

// Local files whose open never ends: a FIFO nobody writes, an HLS playlist named like a video
// whose segment libmpv may not fetch, and a FIFO that got a few bytes and then nothing.
enum class StuckFile { SilentFifo, HlsTextAsMp4, StalledFifo };

struct StuckFileCase {
    const char* name;
    StuckFile kind;
};

class StuckLocalOpenTest : public PlayerScreenMpvTest,
                           public ::testing::WithParamInterface<StuckFileCase> {
protected:
    void TearDown() override {
        PlayerScreenMpvTest::TearDown();
        if (m_writer >= 0) {
            ::close(m_writer);
        }
    }

    // The file of the row in a folder of the test's own.
    QString makeFile() {
        const QString path = m_dir.filePath(QStringLiteral("stuck.mp4"));
        const QByteArray name = QFile::encodeName(path);
        switch (GetParam().kind) {
        case StuckFile::SilentFifo:
            EXPECT_EQ(::mkfifo(name.constData(), 0600), 0);
            break;
        case StuckFile::StalledFifo:
            EXPECT_EQ(::mkfifo(name.constData(), 0600), 0);
            // Read-write, so opening waits for no reader; the end stays open, so no end of
            // file ever comes.
            m_writer = ::open(name.constData(), O_RDWR | O_NONBLOCK);
            EXPECT_GE(m_writer, 0);
            EXPECT_EQ(::write(m_writer,
                              "\x00\x00\x00\x18"
                              "ftyp",
                              8),
                      8);
            break;
        case StuckFile::HlsTextAsMp4: {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\n"
                       "http://127.0.0.1:9/segment0.ts\n");
            break;
        }
        }
        return path;
    }

private:
    QTemporaryDir m_dir;
    int m_writer = -1;
};

TEST_P(StuckLocalOpenTest, EndsInTheErrorViewAfterTheLocalDelay) {
    const QString path = makeFile();
    PlayerScreenState& state = open(PlayItem::network(QUrl::fromLocalFile(path)), 1s);
    ASSERT_TRUE(waitUntil([&] { return state.failed(); }, 10s));
    EXPECT_EQ(state.errorTitle(), QStringLiteral("Couldn't open the video"));
    EXPECT_FALSE(state.spinnerVisible());

    // The stuck open was ended: the player opens the next file.
    const QString clip = PlayerMediaFixtures::instance().clip(10);
    ASSERT_FALSE(clip.isEmpty());
    close();
    PlayerScreenState& next = open(PlayItem::asset(std::make_shared<FileVideo>(clip)));
    EXPECT_TRUE(waitUntil([&] { return !next.loading() && mpv->state().position > 200ms; }, 10s));
}

INSTANTIATE_TEST_SUITE_P(Files, StuckLocalOpenTest,
                         ::testing::Values(StuckFileCase{"SilentFifo", StuckFile::SilentFifo},
                                           StuckFileCase{"HlsTextAsMp4", StuckFile::HlsTextAsMp4},
                                           StuckFileCase{"StalledFifo", StuckFile::StalledFifo}),
                         testing_support::CaseName{});

} // namespace
