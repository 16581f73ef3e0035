// The desktop's media controls: the MPRIS service on a private bus, read and driven by playerctl
// as a panel or media key would, over the playback handler and a fake player.
#include "app/player/mpris_metadata.h"
#include "app/player/mpris_service.h"
#include "app/player/playback_audio_handler.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/private_bus.h"
#include "tests/support/run_task.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testing_support::FakeClock;
using testing_support::FakeMedia;
using testing_support::FakeMediaPlayer;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// What a panel hears from the service: Seeked and PropertiesChanged.
class BusListener : public QObject {
    Q_OBJECT

public:
    QList<qlonglong> seeked;
    QList<QVariantMap> changes;

public Q_SLOTS:
    void onSeeked(qlonglong position) { seeked.append(position); }
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList&) {
        // PropertiesChanged is one signal for every interface of the object, so changes of other
        // interfaces are dropped here.
        if (interface == u"org.mpris.MediaPlayer2.Player"_qs) {
            changes.append(changed);
        }
    }
};

// Each test gets a bus, a player, a handler and a started service of its own. The test acts as the
// application through `handler` and `player`, and as a bus client through playerctl() and
// listen().
class MprisServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        // QtDBus keeps connections by name, beyond the life of this object. TearDown has to
        // disconnect the name, or the next test would be handed this connection to a bus that is
        // gone.
        connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("mpris-test")));
        ASSERT_TRUE(connection->isConnected());
        auto owned = std::make_unique<FakeMediaPlayer>(&clock);
        // The handler takes ownership of the player below; this pointer stays for driving and
        // inspecting it and is valid only while `handler` lives.
        player = owned.get();
        player->addMedia(u"/music/song.mp3"_qs, FakeMedia{.duration = 200s, .width = 0});
        handler = std::make_unique<PlaybackAudioHandler>(std::move(owned), clock.source());
        service = std::make_unique<MprisService>(*handler, *connection);
        ASSERT_TRUE(service->start());
    }

    void TearDown() override {
        // The service goes first because it was built on the handler and the connection.
        service.reset();
        connection.reset();
        listenerBus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test"));
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-listener"));
    }

    // Runs playerctl against our player on the private bus, the event loop turning meanwhile so
    // that the service can answer; gives its trimmed output. playerctl exits 1 when the player
    // says it cannot do what was asked.
    QString playerctl(const QStringList& args, int expectedExit = 0) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, bus.address());
        process.setProcessEnvironment(environment);
        process.start(u"playerctl"_qs, QStringList{u"--player=vexalune"_qs} + args);
        EXPECT_TRUE(process.waitForStarted(5000)) << "playerctl is missing";
        // Polls with the event loop turning instead of calling waitForFinished(): the service
        // answers on this very thread, so a blocking wait would leave playerctl without a reply.
        EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10s));
        EXPECT_EQ(process.exitCode(), expectedExit) << args.join(u' ').toStdString() << ": "
                                                    << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // Listens on a connection of its own, as another program on the bus would.
    void listen(BusListener& listener) {
        listenerBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus.address(), u"mpris-listener"_qs));
        const QString path = u"/org/mpris/MediaPlayer2"_qs;
        // An empty service name accepts the signal from any sender, so the listener need not know
        // the service's bus name.
        ASSERT_TRUE(listenerBus->connect(QString(), path, u"org.mpris.MediaPlayer2.Player"_qs,
                                         u"Seeked"_qs, &listener, SLOT(onSeeked(qlonglong))));
        ASSERT_TRUE(listenerBus->connect(
            QString(), path, u"org.freedesktop.DBus.Properties"_qs, u"PropertiesChanged"_qs,
            &listener, SLOT(onPropertiesChanged(QString, QVariantMap, QStringList))));
    }

    // Until the metadata has a cover's address, the event loop turning.
    bool waitForArtUrl() {
        return waitUntil([&] { return service->metadata().contains(u"mpris:artUrl"_qs); });
    }

    void startSong() {
        // The item is set before the player opens it, which is why clients hear "Paused" before
        // "Playing".
        handler->setCurrentMedia(u"/music/song.mp3"_qs, u"Tide"_qs, u"Ann Lee"_qs, u"Coast"_qs);
        runTask(player->open(u"/music/song.mp3"_qs));
    }

    // Declared first and so destroyed last, after everything that talks over it.
    testing_support::PrivateBus bus;
    std::unique_ptr<QDBusConnection> connection;
    std::unique_ptr<QDBusConnection> listenerBus;
    FakeClock clock;
    FakeMediaPlayer* player = nullptr;
    std::unique_ptr<PlaybackAudioHandler> handler;
    std::unique_ptr<MprisService> service;
};

TEST_F(MprisServiceTest, AClientReadsWhatPlaysAndPausesAndResumesIt) {
    BusListener listener;
    listen(listener);
    EXPECT_EQ(playerctl({u"status"_qs}), u"Stopped"_qs);
    startSong();
    // MPRIS gives lengths in microseconds: the fake song's 200 s become 200 × 1,000,000 =
    // 200000000.
    EXPECT_EQ(playerctl({u"metadata"_qs, u"--format"_qs,
                         u"{{title}}|{{artist}}|{{album}}|{{mpris:length}}"_qs}),
              u"Tide|Ann Lee|Coast|200000000"_qs);
    EXPECT_EQ(playerctl({u"status"_qs}), u"Playing"_qs);

    playerctl({u"play-pause"_qs});
    // Each command's effect is awaited on the player before the next is sent, so that the list of
    // status changes checked below has a fixed order.
    ASSERT_TRUE(waitUntil([&] { return !player->state().playing; }));
    EXPECT_EQ(playerctl({u"status"_qs}), u"Paused"_qs);
    playerctl({u"play"_qs});
    ASSERT_TRUE(waitUntil([&] { return player->state().playing; }));
    playerctl({u"pause"_qs});
    ASSERT_TRUE(waitUntil([&] { return !player->state().playing; }));

    // A panel heard each change without asking.
    QStringList statuses;
    ASSERT_TRUE(waitUntil([&] {
        // The condition runs many times over the same growing list, so the result is rebuilt on
        // each pass; appending to the old one would count changes twice.
        statuses.clear();
        for (const QVariantMap& change : listener.changes) {
            if (change.contains(u"PlaybackStatus"_qs)) {
                statuses.append(change.value(u"PlaybackStatus"_qs).toString());
            }
        }
        // Five are due: two from startSong(), then one each for play-pause, play and pause.
        return statuses.size() >= 5;
    })) << statuses.join(u' ').toStdString();
    // The item comes before its playback starts, so the first change is to "Paused".
    EXPECT_EQ(statuses, (QStringList{u"Paused"_qs, u"Playing"_qs, u"Paused"_qs, u"Playing"_qs,
                                     u"Paused"_qs}));
}

TEST_F(MprisServiceTest, APositionSetOrMovedByTheClientSeeksAndIsSignalled) {
    startSong();
    BusListener listener;
    // Listening starts after the song does, so `seeked` holds only what the client's own seeks
    // cause.
    listen(listener);

    playerctl({u"position"_qs, u"30"_qs});
    ASSERT_TRUE(waitUntil([&] { return player->state().position >= 30s; }));
    EXPECT_LT(player->state().position, 31s);
    EXPECT_NEAR(playerctl({u"position"_qs}).toDouble(), 30.0, 0.5);
    // A trailing plus or minus makes playerctl's position relative: 30 s and 10 more give 40 s.
    playerctl({u"position"_qs, u"10+"_qs});
    ASSERT_TRUE(waitUntil([&] { return player->state().position >= 40s; }));
    EXPECT_LT(player->state().position, 41s);
    ASSERT_TRUE(waitUntil([&] { return listener.seeked.size() == 2; }));
    // Exact values are possible because the test never advances the fake clock, so the position
    // does not drift between the two seeks.
    EXPECT_EQ(listener.seeked, (QList<qlonglong>{30'000'000, 40'000'000}));

    // Back before the start stops at the start; a position past the end is refused.
    playerctl({u"position"_qs, u"100-"_qs});
    // 40 s less 100 s would be -60 s; the seek is expected to land at 0 instead of being refused.
    ASSERT_TRUE(waitUntil([&] { return player->state().position < 1s; }));
    playerctl({u"position"_qs, u"500"_qs});
    // A refusal gives nothing to wait for, so a fixed time is left in which a wrong seek to 500 s
    // would show.
    QTest::qWait(200);
    EXPECT_LT(player->state().position, 1s);
}

TEST_F(MprisServiceTest, NextPreviousAndStopReachTheCurrentUsersRoutines) {
    startSong();
    // A user without a list: no skipping is offered and a request does nothing.
    int stops = 0;
    const quint64 video = PlaybackAudioHandler::newStopOwner();
    // Only a stop routine is given, so next and previous are unavailable and playerctl is expected
    // to exit with 1 for "next" below.
    handler->setOnStop(video, [&] { ++stops; });
    // playerctl prints an object path in single quotes, which are removed before comparing.
    EXPECT_EQ(playerctl({u"metadata"_qs, u"--format"_qs, u"{{mpris:trackid}}"_qs}).remove(u'\''),
              mpris::trackPath(handler->currentMedia()));
    playerctl({u"next"_qs}, 1);
    playerctl({u"stop"_qs});
    EXPECT_EQ(stops, 1);

    QStringList calls;
    const quint64 music = PlaybackAudioHandler::newStopOwner();
    // A second owner replaces the first in the handler's single slot, and with it all three
    // routines. The same "next" that failed above now exits with 0.
    handler->setOnStop(
        music, [&] { calls.append(u"stop"_qs); }, [&] { calls.append(u"next"_qs); },
        [&] { calls.append(u"previous"_qs); });
    playerctl({u"next"_qs});
    playerctl({u"previous"_qs});
    playerctl({u"stop"_qs});
    EXPECT_EQ(calls, (QStringList{u"next"_qs, u"previous"_qs, u"stop"_qs}));
    EXPECT_EQ(stops, 1) << "the video's routine ran after music took the slot";
}

TEST_F(MprisServiceTest, TheCoverOfTheCurrentItemIsAFileOfItsOwnThatGoesWithIt) {
    QTemporaryDir folder;
    service->setArtFolder(folder.path());
    startSong();
    // playerctl exits with 1 for a metadata key that is absent, which tells a missing cover from
    // an empty address.
    EXPECT_EQ(playerctl({u"metadata"_qs, u"mpris:artUrl"_qs}, 1), QString()) << "no cover yet";

    const QByteArray cover = QByteArray::fromHex("ffd8ffe0") + QByteArray(" a cover");
    handler->publishArt(u"/music/song.mp3"_qs, cover);
    ASSERT_TRUE(waitForArtUrl());
    const QString url = playerctl({u"metadata"_qs, u"mpris:artUrl"_qs});
    const QString file = QUrl(url).toLocalFile();
    ASSERT_TRUE(file.startsWith(folder.path())) << url.toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), cover);

    // Another item's cover is not this one's; a new item drops the file.
    handler->publishArt(u"/music/other.mp3"_qs, QByteArray("other"));
    // Art for an item other than the current one leaves the current one without a cover, so its
    // file is expected to go. The removal need not be immediate, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(file); }));
    handler->publishArt(u"/music/song.mp3"_qs, cover);
    EXPECT_TRUE(waitForArtUrl());
    // The same item and bytes are expected to land at the same path again, since `file` still
    // holds the first one.
    EXPECT_TRUE(QFile::exists(file));
    // This time the cover goes because the item changes, with no publishArt() call for the new
    // one.
    handler->setCurrentMedia(u"/video/film.mkv"_qs, u"Film"_qs);
    EXPECT_EQ(playerctl({u"metadata"_qs, u"mpris:artUrl"_qs}, 1), QString());
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(file); }));
}

TEST_F(MprisServiceTest, TheCoverIsPublishedOnceItsFileIsWholeAndANewerCoverWins) {
    QTemporaryDir folder;
    service->setArtFolder(folder.path());
    startSong();
    BusListener listener;
    listen(listener);
    // Large enough that writing it on the UI thread would show; the second follows at once.
    const QByteArray older = QByteArray::fromHex("ffd8ffe0") + QByteArray(24 << 20, 'o');
    // 3 MiB against the older cover's 24 MiB, so the newer write may well finish first; the older
    // one, ending late, must not take the address back.
    const QByteArray newer = QByteArray::fromHex("ffd8ffe0") + QByteArray(3 << 20, 'n');
    handler->publishArt(u"/music/song.mp3"_qs, older);
    // Checked with no turn of the event loop since publishArt(), so an address found here would
    // have been set before the write was known to be done.
    EXPECT_FALSE(service->metadata().contains(u"mpris:artUrl"_qs))
        << "the cover's address came before its file was written";
    handler->publishArt(u"/music/song.mp3"_qs, newer);

    ASSERT_TRUE(waitForArtUrl());
    const QString file =
        QUrl(service->metadata().value(u"mpris:artUrl"_qs).toString()).toLocalFile();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE because a failing EXPECT_EQ would print megabytes of both
    // operands.
    EXPECT_TRUE(written.readAll() == newer) << "the address points at a file that is not whole";
    // The older cover's file, written or not, goes; no temporary file stays.
    EXPECT_TRUE(waitUntil([&] {
        // Hidden files are listed too, since a temporary file may have a name that starts with a
        // dot.
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden) ==
               QStringList{QFileInfo(file).fileName()};
    })) << QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    // A panel was never pointed at the older cover.
    ASSERT_TRUE(waitUntil([&] { return !listener.changes.isEmpty(); }));
    // Goes through every change heard, not just the last, because a panel acts on each as it
    // comes. A change with no cover address is fine; one with any other file is not.
    for (const QVariantMap& change : listener.changes) {
        if (change.contains(u"Metadata"_qs)) {
            // A map nested in a D-Bus variant arrives as a QDBusArgument, so it needs qdbus_cast;
            // a plain toMap() would give an empty map.
            const auto metadata = qdbus_cast<QVariantMap>(change.value(u"Metadata"_qs));
            const QString url = metadata.value(u"mpris:artUrl"_qs).toString();
            EXPECT_TRUE(url.isEmpty() || QUrl(url).toLocalFile() == file) << url.toStdString();
        }
    }
}

TEST(MprisServiceAlone, WithoutASessionBusItStartsNothingAndFailsNothing) {
    PlaybackAudioHandler handler(std::make_unique<FakeMediaPlayer>());
    // No connection was ever opened under this name, so QtDBus gives a disconnected one, as it
    // does on a desktop without a session bus.
    MprisService service(handler, QDBusConnection(u"no-such-bus"_qs));
    EXPECT_FALSE(service.start());
    EXPECT_TRUE(service.busName().isEmpty());
    // Changes before a start announce nothing and fail nothing.
    handler.setCurrentMedia(u"a"_qs, u"A"_qs);
    // Whether it can play follows from the handler's item, not from the service having started.
    EXPECT_TRUE(service.canPlay());
}

// D-Bus allows only ASCII letters, digits and underscores between the slashes of an object path.
// The ids therefore bring spaces, brackets, URL marks, non-Latin letters and an empty string.
TEST(MprisMetadata, TrackPathsAreValidAndStableForAnyId) {
    const QStringList ids{u"/music/My Song (live).mp3"_qs, u"http://host/a?b=c&d#e"_qs,
                          u"/музыка/ジャズ.flac"_qs, u""_qs};
    QStringList paths;
    for (const QString& id : ids) {
        NowPlayingItem item;
        item.id = id;
        item.title = u"T"_qs;
        const QString path = mpris::trackPath(item);
        // QDBusObjectPath empties itself when given an invalid path, so the comparison is Qt's own
        // verdict. The pattern is stricter and also rules out the bare root "/".
        EXPECT_TRUE(QDBusObjectPath(path).path() == path &&
                    QRegularExpression(u"^(/[A-Za-z0-9_]+)+$"_qs).match(path).hasMatch())
            << path.toStdString();
        EXPECT_EQ(path, mpris::trackPath(item));
        paths.append(path);
    }
    // Four different ids must leave four paths; two ids mapped to one path would shrink the list
    // and fail the count.
    paths.removeDuplicates();
    EXPECT_EQ(paths.size(), ids.size());
    EXPECT_EQ(mpris::trackPath(std::nullopt), QString::fromLatin1(mpris::kNoTrack));
}

TEST(MprisMetadata, GivesOnlyWhatIsKnown) {
    NowPlayingItem bare;
    bare.id = u"v"_qs;
    bare.title = u"Film"_qs;
    // Set but empty: it has to be treated like an artist that was never given, so no blank field
    // reaches a panel.
    bare.artist = u""_qs;
    const QVariantMap map = mpris::metadata(bare);
    EXPECT_EQ(map.value(u"xesam:title"_qs).toString(), u"Film"_qs);
    EXPECT_FALSE(map.contains(u"mpris:length"_qs));
    EXPECT_FALSE(map.contains(u"xesam:artist"_qs));
    EXPECT_FALSE(map.contains(u"xesam:album"_qs));
    EXPECT_FALSE(map.contains(u"mpris:artUrl"_qs));
    // Without an item the map still holds the track id, and nothing else.
    EXPECT_EQ(mpris::metadata(std::nullopt).keys(), QStringList{u"mpris:trackid"_qs});

    // The second argument says whether there is an item: the same idle status reads "Stopped"
    // without one and "Paused" with one.
    PlaybackStatus status;
    EXPECT_EQ(mpris::playbackStatus(status, false), u"Stopped"_qs);
    EXPECT_EQ(mpris::playbackStatus(status, true), u"Paused"_qs);
    status.playing = true;
    EXPECT_EQ(mpris::playbackStatus(status, true), u"Playing"_qs);
}

} // namespace

#include "mpris_service_test.moc"
