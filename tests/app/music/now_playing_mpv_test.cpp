// The now-playing details of the music controller on real libmpv (null audio output): lyrics
// from the song's own tag (written by mutagen), a file beside the song and the saved copy; the
// online lookup against a stand-in of the web service, with a skip while it answers and a
// saved-copy folder that cannot be written; the scheme from the cover and seeded from the id;
// casting through a recording cast with the wake lock on a private bus; freeing the song's file.

#include "app/async/detach.h"
#include "app/music/lyrics_service.h"
#include "app/music/music_cast.h"
#include "app/music/music_controller.h"
#include "app/music/music_library.h"
#include "app/music/music_resume_store.h"
#include "app/network/cast_target.h"
#include "app/platform/media_player.h"
#include "app/platform/wake_lock.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_prefs.h"
#include "app/stores/preference_keys.h"

#include "music_items.h"
#include "qt_print.h"

#include "support/encoded_image.h"
#include "support/fake_screen_saver.h"
#include "support/lyrics_api_server.h"
#include "support/media_fixtures.h"
#include "support/private_bus.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <QDBusConnection>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using testing_support::LyricsApiServer;
using testing_support::runTask;
using testing_support::waitUntil;

namespace music_test {
namespace {

// A cast that records what it is asked; its start fails when told to.
class RecordingCast final : public MusicCast {
public:
    // The arguments are noted before the refusal, so a test can still read the position a failed
    // start was asked for.
    QCoro::Task<void> start(std::optional<QString> file, microseconds position, QString title,
                            std::optional<QUrl> url) override {
        calls.append(u"start"_s);
        startFile = file;
        startPosition = position;
        startTitle = title;
        startUrl = url;
        if (failStart) {
            throw std::runtime_error("the receiver refused");
        }
        // A co_return anywhere in the body makes this a coroutine, so the throw above is kept in
        // the task and rethrown where it is awaited instead of leaving the call itself.
        co_return;
    }
    QCoro::Task<void> play() override {
        calls.append(u"play"_s);
        co_return;
    }
    QCoro::Task<void> pause() override {
        calls.append(u"pause"_s);
        co_return;
    }
    QCoro::Task<void> stop() override {
        calls.append(u"stop"_s);
        co_return;
    }

    // Set before startCast; start reads it on each call.
    bool failStart = false;
    QStringList calls;
    std::optional<QString> startFile;
    microseconds startPosition{0};
    QString startTitle;
    std::optional<QUrl> startUrl;
};

// The fixture's makeCast ignores its target, so a device with nothing but a name is enough.
CastTarget tv() {
    UpnpDevice device;
    device.name = u"TV"_s;
    return CastTarget::forDlna(device);
}

// One flat colour leaves a scheme drawn from the picture a single hue to find.
QByteArray jpeg(QColor colour) {
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(colour);
    return testing_support::encodedImage(image, "JPEG", 90);
}

// Builds a whole controller around a real player and swaps out only its surroundings: lyrics go to
// a local server, saved copies to a temporary folder, cover and tag lookups to the maps below,
// casting to the recorder and the wake lock to a private bus. Tests fill the maps or set the cast
// first, start songs with playAndWait, then read the controller. Several of these hooks are
// process-wide, so the constructor sets them and the destructor puts them back.
class NowPlayingOnMpv : public ::testing::Test {
protected:
    NowPlayingOnMpv()
        : handler(std::make_unique<MediaPlayer>(
              MediaPlayerConfig{.vo = QStringLiteral("null"), .ao = QStringLiteral("null")})),
          maker(dir.path()) {
        PlayerPrefs::reset();
        MusicResumeStore::resetForTesting();
        MusicLibrary::setInstanceForTesting(&library);
        // Lies inside the temporary folder, so saved lyrics vanish with the test. A test may point
        // it elsewhere later, as the one with the blocked folder does.
        LyricsService::setSavedFolderForTesting(dir.filePath(u"saved/lyrics"_s));
        preferences->setString(PreferenceKeys::lyricsAddress, server.address());
        // No fade, so pause and play are immediate.
        preferences->setBool(PreferenceKeys::musicFade, false);
        // The address is empty when the bus daemon did not start. The fixture still works then,
        // and the tests that need the bus assert on the address themselves.
        if (!bus.address().isEmpty()) {
            service = QDBusConnection::connectToBus(bus.address(), u"saver"_s);
            service.registerService(u"org.freedesktop.ScreenSaver"_s);
            service.registerObject(u"/org/freedesktop/ScreenSaver"_s, &saver,
                                   QDBusConnection::ExportAllSlots);
            // A second named connection, apart from the saver's, so the lock's requests really
            // cross the bus as they would between two programs.
            wakeLock = std::make_unique<WakeLock>(
                QDBusConnection::connectToBus(bus.address(), u"player"_s));
        } else {
            // A name that was never connected yields a disconnected connection, which gives the
            // controller a lock that can hold nothing.
            wakeLock = std::make_unique<WakeLock>(QDBusConnection(u"none"_s));
        }
        // The lambdas capture the fixture and read its members when called, so covers and infos
        // may be filled after this point. The wake lock is passed as a raw pointer and has to
        // exist already.
        controller = std::make_unique<MusicController>(MusicControllerServices{
            .handler = [this]() -> PlaybackAudioHandler& { return handler; },
            .timers = nullptr,
            .fetchAudioInfo = [this]() -> QCoro::Task<LibraryService::AudioInfoMap> {
                co_return infos;
            },
            .albumArt = [this](QString id, int) -> QCoro::Task<std::optional<QByteArray>> {
                // An id without an entry means no cover, while bytes that are no picture are
                // handed over as they are. The requested size is ignored.
                const auto found = covers.constFind(id);
                co_return found == covers.cend() ? std::nullopt : std::optional(*found);
            },
            .makeCast = [this](const CastTarget&) -> std::shared_ptr<MusicCast> { return cast; },
            .wakeLock = wakeLock.get(),
        });
        MusicController::setInstanceForTesting(controller.get());
        // No context object is given, so the connection lasts as long as the controller; the
        // message list must outlive it.
        QObject::connect(controller.get(), &MusicController::messages,
                         [this](const QString& text) { messages.append(text); });
    }
    // Takes things down in the order they depend on each other. A held server answer is let go
    // first so that a lookup still waiting can end, then playback stops, and only then are the
    // objects freed.
    ~NowPlayingOnMpv() override {
        server.release();
        controller->stop();
        // The result is ignored: a player slow to let go delays the teardown by at most 3 seconds
        // but does not fail the test.
        waitUntil([&] { return handler.released() && !player().state().playing; }, 3s);
        // The condition never holds, so this simply lets 300 ms pass for detached work to finish
        // while the controller still exists. The tests use the same idiom as a plain pause.
        waitUntil([] { return false; }, 300ms);
        // The controller holds the wake lock's raw pointer, so it goes first.
        controller.reset();
        wakeLock.reset();
        MusicController::setInstanceForTesting(nullptr);
        MusicLibrary::setInstanceForTesting(nullptr);
        LyricsService::setSavedFolderForTesting(QString());
        PlayerPrefs::reset();
        MusicResumeStore::resetForTesting();
        // Qt keeps connections by name for the whole process. Left in place, these names would
        // give the next test the old connection to a bus that is gone.
        QDBusConnection::disconnectFromBus(u"saver"_s);
        QDBusConnection::disconnectFromBus(u"player"_s);
    }

    AbstractMediaPlayer& player() { return handler.player(); }

    // A 6-second tone; with a tag by the oracle's case when one is named.
    QString song(const QString& name, const QString& oracleCase = QString()) {
        // Version 0 makes ffmpeg write no ID3v2 tag at all, so the tag in the second file comes
        // from the script alone.
        const QString plain =
            maker.make(name + u".mp3"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s,
                                          u"sine=frequency=440:sample_rate=44100:duration=6"_s,
                                          u"-c:a"_s, u"libmp3lame"_s, u"-id3v2_version"_s,
                                          oracleCase.isEmpty() ? u"3"_s : u"0"_s});
        if (oracleCase.isEmpty()) {
            return plain;
        }
        const QString tagged = dir.filePath(name + u"-tagged.mp3"_s);
        QProcess oracle;
        oracle.start(u"/usr/bin/python3"_s,
                     {QStringLiteral(ID3_ORACLE), u"make"_s, oracleCase, plain, tagged});
        // The exit code is read only once the process has finished. A failure is reported but the
        // path is still returned, so later expectations may fail as well.
        EXPECT_TRUE(oracle.waitForFinished(30000) && oracle.exitCode() == 0)
            << oracle.readAllStandardError().toStdString();
        return tagged;
    }
    // Returns once the file is open and the lyrics lookup has settled, so lyrics can be checked
    // straight away. Cover and tag details may still be on their way and need a wait of their own.
    // A failed assertion leaves only this helper, not the test.
    void playAndWait(const QList<PlayItem>& items, int index = 0, bool play = true) {
        controller->start(items, index, MusicStartOptions{.play = play});
        ASSERT_TRUE(waitUntil(
            [&] {
                return !controller->loading() && controller->currentFile() &&
                       !controller->lyricsLoading();
            },
            15s));
    }
    // The placeholder lets a comparison fail with a readable value where there are no lyrics.
    // Lyrics that do exist must have at least one line.
    static QString firstLine(const std::optional<Lyrics>& lyrics) {
        return lyrics ? lyrics->lines().first().text : u"<none>"_s;
    }
    // The file is closed when the function returns, so its bytes are there for the next step to
    // read.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Members are built in this order and destroyed in reverse: the folder comes before the media
    // maker that is given its path, and the controller comes last because it uses nearly all the
    // others.
    testing_support::TemporaryPreferences preferences;
    QTemporaryDir dir;
    PlaybackAudioHandler handler;
    MusicLibrary library;
    testing_support::MediaFixtures maker;
    LyricsApiServer server;
    testing_support::PrivateBus bus;
    // A disconnected placeholder until the constructor finds a running bus.
    QDBusConnection service{u"unused"_s};
    testing_support::FakeScreenSaver saver;
    std::unique_ptr<WakeLock> wakeLock;
    LibraryService::AudioInfoMap infos;
    QHash<QString, QByteArray> covers;
    // The same object is handed out for each cast, which lets a test set it up beforehand and read
    // its calls afterwards.
    std::shared_ptr<RecordingCast> cast = std::make_shared<RecordingCast>();
    QStringList messages;
    std::unique_ptr<MusicController> controller;
};

// The sources are added from the weakest to the strongest, each on top of those already there, so
// every new first line proves that the added source wins. Stopping before each start makes the
// controller read the lyrics anew.
TEST_F(NowPlayingOnMpv, LyricsComeFromTheSavedCopyThenASiblingThenTheTag) {
    const QString file = song(u"uslt"_s, u"v24_utf8"_s);
    const PlayItem item = songItem(file, 6);
    playAndWait({item});
    EXPECT_EQ(firstLine(controller->lyrics()), u"First line"_s) << "the USLT tag";
    EXPECT_FALSE(controller->lyrics()->synced());

    write(LyricsService::sibling(file, u"lrc"_s), "[00:01]From the file\n[00:02]two");
    controller->stop();
    playAndWait({item});
    EXPECT_EQ(firstLine(controller->lyrics()), u"From the file"_s);
    EXPECT_TRUE(controller->lyrics()->synced());

    runTask(LyricsService::save(file, u"Saved words"_s));
    // The offset is stored for the song apart from the text, and loading the song must bring back
    // both.
    runTask(LyricsService::setOffset(file, 1500ms));
    controller->stop();
    playAndWait({item});
    EXPECT_EQ(firstLine(controller->lyrics()), u"Saved words"_s);
    EXPECT_EQ(controller->lyricsOffset(), 1500ms);

    // The editor's text shows at once and replaces the saved copy.
    runTask(controller->setLyrics(u"[00:01]Edited\n[00:03]text"_s));
    EXPECT_EQ(firstLine(controller->lyrics()), u"Edited"_s);
    EXPECT_EQ(firstLine(runTask(LyricsService::local(file, std::nullopt))), u"Edited"_s);
    controller->nudgeLyrics(-500ms);
    EXPECT_EQ(controller->lyricsOffset(), 1000ms);
    // The controller's own offset moves at once, 1500 - 500 = 1000 ms, but the stored one may
    // follow later and is therefore waited for.
    EXPECT_TRUE(waitUntil([&] { return runTask(LyricsService::offsetOf(file)) == 1000ms; }));
}

TEST_F(NowPlayingOnMpv, FoundLyricsOfASkippedSongAreSavedButNotShown) {
    const PlayItem a = songItem(song(u"a"_s), 6);
    const PlayItem b = songItem(song(u"b"_s), 6);
    playAndWait({a, b});
    server.setSearch({LyricsApiServer::Mode::Held, R"([{"plainLyrics":"Words of A"}])"});
    std::optional<bool> found;
    // Detached so that the test can skip while the lookup is suspended. The references are
    // parameters, not captures: the lambda is a temporary, and captures would dangle once it is
    // gone, whereas parameters live in the coroutine's frame.
    async::detach(
        [](MusicController& c, std::optional<bool>& out) -> QCoro::Task<void> {
            out = co_await c.findLyricsOnline();
        }(*controller, found),
        u"lookup"_s);
    // The skip must come after the request for the first song has gone out, or the lookup could be
    // about the second.
    ASSERT_TRUE(waitUntil([&] { return !server.requests().empty(); }));
    controller->skipNext();
    ASSERT_TRUE(waitUntil(
        [&] {
            return controller->index() == 1 && !controller->loading() &&
                   !controller->lyricsLoading();
        },
        10s));
    server.release();
    ASSERT_TRUE(waitUntil([&] { return found.has_value(); }, 10s));
    // True means that lyrics were found, even though the song on show is now another and has none.
    EXPECT_TRUE(*found);
    EXPECT_FALSE(controller->lyrics().has_value());
    EXPECT_EQ(firstLine(runTask(LyricsService::local(a.id(), std::nullopt))), u"Words of A"_s);
}

TEST_F(NowPlayingOnMpv, FoundLyricsShowWhenTheyCannotBeSaved) {
    // A plain file at the parent's path stops the folder from being created whatever rights the
    // test runs with.
    write(dir.filePath(u"blocker"_s), "a file where the folder should be");
    LyricsService::setSavedFolderForTesting(dir.filePath(u"blocker/lyrics"_s));
    const PlayItem a = songItem(song(u"a"_s), 6);
    playAndWait({a});
    server.setSearch({LyricsApiServer::Mode::Json, R"([{"plainLyrics":"Still shown"}])"});
    EXPECT_TRUE(runTask(controller->findLyricsOnline()));
    EXPECT_EQ(firstLine(controller->lyrics()), u"Still shown"_s);
    // Nothing found is false; a failing service reaches the caller.
    server.setSearch({LyricsApiServer::Mode::Json, "[]"});
    EXPECT_FALSE(runTask(controller->findLyricsOnline()));
    server.setSearch({LyricsApiServer::Mode::ServerError, {}});
    EXPECT_THROW(runTask(controller->findLyricsOnline()), std::runtime_error);
}

TEST_F(NowPlayingOnMpv, TheSchemeComesFromTheCoverElseFromTheId) {
    const PlayItem red = songItem(song(u"red"_s), 6);
    const PlayItem plain = songItem(song(u"plain"_s), 6);
    covers.insert(red.id(), jpeg(QColor(220, 20, 30)));
    covers.insert(plain.id(), QByteArray("not an image"));
    playAndWait({red, plain});
    // playAndWait does not wait for the cover.
    ASSERT_TRUE(waitUntil([&] { return controller->art().has_value(); }));
    EXPECT_EQ(*controller->art(), covers.value(red.id()));
    // The desktop's media controls get the same cover.
    EXPECT_EQ(handler.currentArt(), controller->art());
    const QColor primary = controller->scheme().primary;
    EXPECT_TRUE(controller->scheme().dark);
    // Hue is a circle with red at 0, so the allowed range lies on both sides of it: the cover's
    // 220, 20, 30 has a hue of about 357.
    EXPECT_TRUE(primary.hslHue() <= 20 || primary.hslHue() >= 340) << primary.hslHue();
    // A grey has hue -1 in Qt and would pass the check above; more red than green rules it out.
    EXPECT_GT(primary.red(), primary.green());

    controller->skipNext();
    // The second cover's bytes cannot be decoded, so it counts as no art and the scheme falls back
    // to the id.
    ASSERT_TRUE(waitUntil([&] { return !controller->art().has_value(); }, 10s));
    EXPECT_FALSE(handler.currentArt());
    const ColorScheme seeded = NowPlayingDetails::seedScheme(plain.id());
    ASSERT_TRUE(waitUntil([&] { return controller->scheme() == seeded; }));
    EXPECT_EQ(NowPlayingDetails::seedScheme(plain.id()), seeded) << "the same every time";
    EXPECT_NE(NowPlayingDetails::seedScheme(u"another"_s), seeded);
}

TEST_F(NowPlayingOnMpv, AFailedCastLeavesThePlayerPausedWhereItWas) {
    const PlayItem a = songItem(song(u"a"_s), 6);
    playAndWait({a});
    // Well past the start, so a player that jumped back to the beginning would be noticed below.
    ASSERT_TRUE(waitUntil([&] { return player().state().position > 1500ms; }, 10s));
    cast->failStart = true;
    // The refusal does not come out of this call: the controller handles it, stops the cast and
    // reports it as a message.
    runTask(controller->startCast(tv()));
    EXPECT_EQ(cast->calls, (QStringList{u"start"_s, u"stop"_s}));
    EXPECT_EQ(messages.last(), u"Couldn't start casting"_s);
    EXPECT_FALSE(controller->castSession());
    EXPECT_FALSE(controller->castPlaying());
    // The cast is given microseconds while the player reports milliseconds.
    const milliseconds noted = std::chrono::duration_cast<milliseconds>(cast->startPosition);
    // Half a second is enough for a player that was still running to show it, in its state or in
    // its position.
    waitUntil([] { return false; }, 500ms);
    EXPECT_FALSE(player().state().playing);
    EXPECT_LT(std::chrono::abs(player().state().position - noted), 500ms);
    EXPECT_TRUE(saver.held.isEmpty());
}

TEST_F(NowPlayingOnMpv, ACastKeepsTheScreenAwakeUntilItStops) {
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    const PlayItem a = songItem(song(u"a"_s), 6);
    AudioInfo info;
    info.title = u"Tone"_s;
    infos.insert(a.id(), info);
    playAndWait({a});
    // The title sent to the receiver comes from the tag details, which load separately from the
    // song.
    ASSERT_TRUE(waitUntil([&] { return !controller->infos().isEmpty(); }));
    runTask(controller->startCast(tv()));
    EXPECT_EQ(cast->calls, QStringList{u"start"_s});
    EXPECT_EQ(cast->startFile, a.id());
    EXPECT_EQ(cast->startTitle, u"Tone"_s);
    EXPECT_EQ(cast->startUrl, std::nullopt);
    EXPECT_TRUE(controller->castPlaying());
    EXPECT_FALSE(player().state().playing);
    // The request travels over the bus, so the saver learns of it some time after the cast has
    // begun.
    ASSERT_TRUE(waitUntil([&] { return saver.held.size() == 1; }));
    EXPECT_EQ(saver.calls.first(), u"Inhibit Vexalune Casting"_s);

    runTask(controller->toggleCastPlayback());
    EXPECT_FALSE(controller->castPlaying());
    runTask(controller->toggleCastPlayback());
    EXPECT_EQ(cast->calls, (QStringList{u"start"_s, u"pause"_s, u"play"_s}));

    // The session ends at once, while the lock is given back over the bus and has to be waited
    // for.
    controller->stopCast();
    EXPECT_FALSE(controller->castSession());
    ASSERT_TRUE(waitUntil([&] { return saver.held.isEmpty(); }));
    EXPECT_EQ(cast->calls.last(), u"stop"_s);
}

TEST_F(NowPlayingOnMpv, TheWakeLockIsNothingWithoutABus) {
    WakeLock lock{QDBusConnection(u"no such connection"_s)};
    // Without a bus, enabling completes without an error and holds nothing, and a release with
    // nothing held is harmless.
    runTask(lock.enable());
    EXPECT_FALSE(lock.held());
    runTask(lock.release());
    // A release while the answer is on its way gives the cookie back when it comes.
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    WakeLock onBus{QDBusConnection::connectToBus(bus.address(), u"quick"_s)};
    bool enabled = false;
    // Enabling has to be left running here; awaiting it would let the answer arrive before the
    // release.
    async::detach(
        [](WakeLock& l, bool& done) -> QCoro::Task<void> {
            co_await l.enable();
            done = true;
        }(onBus, enabled),
        u"enable"_s);
    runTask(onBus.release());
    ASSERT_TRUE(waitUntil([&] { return enabled; }));
    // Two calls, one taking the lock and one giving it back. With the first alone the screen would
    // stay awake with nobody left to release it.
    ASSERT_TRUE(waitUntil([&] { return saver.calls.size() == 2; }));
    EXPECT_TRUE(saver.held.isEmpty());
    EXPECT_FALSE(onBus.held());
    QDBusConnection::disconnectFromBus(u"quick"_s);
}

TEST_F(NowPlayingOnMpv, ReleasingTheFileReopensTheSongWhereItWas) {
    const PlayItem a = songItem(song(u"a"_s), 6);
    const PlayItem b = songItem(song(u"b"_s), 6);
    playAndWait({a, b});
    ASSERT_TRUE(waitUntil([&] { return player().state().position > 2s; }, 10s));
    const milliseconds at = player().state().position;
    // Releasing hands back a routine that opens the song again. Until it is run the controller
    // counts as loading and the player is idle, which is when the file can be changed.
    const std::function<QCoro::Task<void>()> reopen = runTask(controller->releaseCurrentFile());
    EXPECT_TRUE(controller->loading());
    EXPECT_TRUE(waitUntil([&] { return !player().state().playing; }));
    waitUntil([] { return false; }, 300ms);
    runTask(reopen());
    ASSERT_TRUE(waitUntil([&] { return player().state().playing; }, 10s));
    EXPECT_EQ(controller->index(), 0);
    EXPECT_FALSE(controller->loading());
    // The position was read before the release, so the reopened song may differ by a little
    // playing time but not by a restart from zero.
    EXPECT_LT(std::chrono::abs(player().state().position - at), 500ms) << at.count();
    EXPECT_GE(player().state().position, 2s);

    // Paused, it comes back paused.
    controller->playOrPause();
    ASSERT_TRUE(waitUntil([&] { return !player().state().playing; }));
    const auto paused = runTask(controller->releaseCurrentFile());
    runTask(paused());
    // Gives playback that wrongly resumed time to show itself.
    waitUntil([] { return false; }, 300ms);
    EXPECT_FALSE(player().state().playing);
    EXPECT_TRUE(controller->currentFile().has_value());

    // After a skip the routine leaves the new song alone.
    controller->playOrPause();
    const auto stale = runTask(controller->releaseCurrentFile());
    // The skip falls between the release and the reopening, so the routine now belongs to a song
    // that is no longer current.
    controller->skipNext();
    ASSERT_TRUE(waitUntil([&] { return controller->index() == 1 && !controller->loading(); }, 10s));
    const QString playing = *controller->currentFile();
    runTask(stale());
    waitUntil([] { return false; }, 300ms);
    EXPECT_EQ(controller->index(), 1);
    EXPECT_EQ(controller->currentFile(), playing);
    // Confirms that the file noted before the stale routine ran was the second song's, so the
    // unchanged value above means what it should.
    EXPECT_EQ(playing, b.id());
}

} // namespace
} // namespace music_test
