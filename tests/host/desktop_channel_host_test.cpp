/*
 * Plays the application's side of a method channel against a real DesktopChannelHost whose shell
 * and window are fakes. A call goes from the app end of a messenger pair to the host, which asks
 * the fakes, and the test checks both the answer and what the fakes recorded. Forwarded command
 * lines travel the other way: the test hands the host a tagged frame and looks at the calls that
 * reach the app end. That delivery is asynchronous, so tests wait for arrivals before they inspect
 * them. The file copy works on real files in a temporary folder, and the probe map tests need no
 * host.
 */
#include "host/desktop_channel_host.h"
#include "host/platform/forward_payload.h"
#include "host/platform/instance_protocol.h"
#include "host/shell_jobs.h"

#include "engine/desktop_channel_names.h"
#include "engine/files_channel_names.h"
#include "engine/local_messenger_pair.h"
#include "engine/method_channel.h"

#include "support/case_name.h"
#include "support/fake_shell_services.h"
#include "support/fake_window_control.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace std::chrono_literals;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using testing_support::FakeWindowControl;
using testing_support::runTask;
namespace dc = engine::desktop_channel;

namespace {

// Lays out UTF-16 code units as raw bytes, low byte first, so that '/' (0x2F) becomes 2F 00.
// Taking single units lets a test place NULs freely, including leaving the last one out, which a
// payload built from whole arguments would not show.
QByteArray units(std::initializer_list<char16_t> codeUnits) {
    QByteArray bytes;
    for (const char16_t unit : codeUnits) {
        bytes.append(char(unit & 0xff));
        bytes.append(char(unit >> 8));
    }
    return bytes;
}

// Every test gets a fresh pair, host and fakes, so the worker turn, the remembered window geometry
// and the recorded calls start anew.
class DesktopChannelHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The call is stored before it is answered, and answering it lets the host's side of the
        // call complete.
        app.setMethodCallHandler([this](engine::MethodCall call, engine::MethodResult result) {
            received.push_back(std::move(call));
            result.success();
        });
    }
    // The handler captures this fixture and writes to received, which is destroyed before app, so
    // it is taken off while both still exist.
    void TearDown() override { app.setMethodCallHandler({}); }

    // Waits for the answer, so calls made one after another reach the host in that order. An error
    // answer comes out as an exception, not as a value.
    EncodableValue call(const QString& method, EncodableValue arguments = {}) {
        return runTask(app.invoke(method, std::move(arguments)));
    }

    // The order of these members matters: host is built from the messengers, the shell and the
    // window, so they come before it and are destroyed after it.
    engine::LocalMessengerPair messengers;
    std::shared_ptr<testing_support::FakeShellServices> shell =
        std::make_shared<testing_support::FakeShellServices>();
    FakeWindowControl window;
    DesktopChannelHost host{messengers.host(), shell, window};
    engine::MethodChannel app{messengers.app(), dc::kChannel};
    // Calls the host made to the application, in order of arrival.
    std::vector<engine::MethodCall> received;
};

// The turn read before each call is 0, 1, 0. The thread comparison then shows that the index
// really picks a thread: the first and third jobs share one and the second runs elsewhere.
TEST_F(DesktopChannelHostTest, SuccessiveThumbnailsAlternateBetweenTheTwoWorkers) {
    for (const char* path : {"1", "2", "3"}) {
        EXPECT_EQ(host.nextThumbnailWorker(), size_t(path[0] == '2'));
        call(dc::kThumbnail, EncodableMap{{dc::kPath, QString::fromLatin1(path)}});
    }
    const auto calls = shell->thumbnailCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].thread, calls[2].thread);
    EXPECT_NE(calls[0].thread, calls[1].thread);
}

// PrintTo makes a failing case show its name; without it GoogleTest would dump the bytes of the
// struct.
struct SizeCase {
    const char* name;
    EncodableValue arguments;
    int width;
    int height;
    friend void PrintTo(const SizeCase& value, std::ostream* out) { *out << value.name; }
};

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class ThumbnailSize : public DesktopChannelHostTest,
                      public ::testing::WithParamInterface<SizeCase> {};

// Most cases give no path, yet the shell is still asked once, so the size can be read from the
// recorded call.
TEST_P(ThumbnailSize, TakesTheArgumentsOrTheirDefaults) {
    call(dc::kThumbnail, GetParam().arguments);
    const auto calls = shell->thumbnailCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].width, GetParam().width);
    EXPECT_EQ(calls[0].height, GetParam().height);
}

// Width and height fall back separately: a width of -5 alone gives -5 by 180. A 64-bit integer is
// cut to its low half, so 0x100000190 becomes 0x190, which is 400, and 0x2000000E1 becomes 0xE1,
// which is 225. Doubles and bools are not converted; they count as absent and give 320 by 180.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbnailSize,
    ::testing::Values(
        SizeCase{"NoSizeGivesDefaults", EncodableMap{{dc::kPath, QStringLiteral("a")}}, 320, 180},
        SizeCase{"Int32Size",
                 EncodableMap{{dc::kWidth, std::int32_t(400)}, {dc::kHeight, std::int32_t(225)}},
                 400, 225},
        SizeCase{"Int64TakesLow32Bits",
                 EncodableMap{{dc::kWidth, std::int64_t(0x100000190)},
                              {dc::kHeight, std::int64_t(0x2000000E1)}},
                 400, 225},
        SizeCase{"DoubleIsNotAnInteger", EncodableMap{{dc::kWidth, 400.0}, {dc::kHeight, 225.0}},
                 320, 180},
        SizeCase{"BoolIsNotAnInteger", EncodableMap{{dc::kWidth, true}}, 320, 180},
        SizeCase{"ArgumentsNotAMap", EncodableList{std::int32_t(400), std::int32_t(225)}, 320, 180},
        SizeCase{"NegativePassedOn", EncodableMap{{dc::kWidth, std::int32_t(-5)}}, -5, 180}),
    testing_support::CaseName{});

TEST_F(DesktopChannelHostTest, AThumbnailAnswersItsBytesOrNull) {
    shell->thumbnails[QStringLiteral("clip.mkv")] = QByteArray("\xff\xd8jpeg");
    EXPECT_EQ(call(dc::kThumbnail, EncodableMap{{dc::kPath, QStringLiteral("clip.mkv")}}),
              EncodableValue(QByteArray("\xff\xd8jpeg")));
    EXPECT_TRUE(
        call(dc::kThumbnail, EncodableMap{{dc::kPath, QStringLiteral("notes.txt")}}).isNull());
}

// An exception on the worker must end as an ordinary null answer, the same as for a file without a
// thumbnail. If it came back as an error, call would throw here.
TEST_F(DesktopChannelHostTest, AThumbnailJobThatThrowsAnswersNull) {
    shell->throwingPath = QStringLiteral("bad.mkv");
    EXPECT_TRUE(
        call(dc::kThumbnail, EncodableMap{{dc::kPath, QStringLiteral("bad.mkv")}}).isNull());
}

// The integer is dropped before the shell is asked, so the answer has two entries for three list
// elements: its positions follow the string paths, not the list as sent. Each map holds just the
// one field that was set.
TEST_F(DesktopChannelHostTest, ProbeSkipsPathsThatAreNotStrings) {
    shell->probes[QStringLiteral("a")].duration = 1000;
    shell->probes[QStringLiteral("b")].title = QStringLiteral("B");
    const EncodableValue answer = call(
        dc::kProbe, EncodableMap{{dc::kPaths, EncodableList{QStringLiteral("a"), std::int32_t(5),
                                                            QStringLiteral("b")}}});
    // One inner list means that both paths went to the shell in a single batch.
    EXPECT_EQ(shell->probeCalls(),
              (std::vector<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}}));
    EXPECT_EQ(answer, EncodableValue(EncodableList{
                          EncodableMap{{dc::kDuration, std::int64_t(1000)}},
                          EncodableMap{{dc::kTitle, QStringLiteral("B")}},
                      }));
}

// No probe is registered for "a", so it cannot be read. Its null keeps index 0 taken, and the
// caller can still match answers to paths by position.
TEST_F(DesktopChannelHostTest, ProbeAnswersNullForAnUnreadableFileInItsPlace) {
    shell->probes[QStringLiteral("b")].width = 640;
    const EncodableValue answer =
        call(dc::kProbe,
             EncodableMap{{dc::kPaths, EncodableList{QStringLiteral("a"), QStringLiteral("b")}}});
    ASSERT_TRUE(answer.asList());
    ASSERT_EQ(answer.asList()->size(), 2u);
    EXPECT_TRUE(answer.asList()->at(0).isNull());
    EXPECT_TRUE(answer.asList()->at(1).asMap());
}

// A bare string is not treated as a list of one. The answer is an empty list, not null, so the
// caller can iterate over it without a special case.
TEST_F(DesktopChannelHostTest, ProbeWithoutAListProbesNothing) {
    EXPECT_EQ(call(dc::kProbe, EncodableMap{{dc::kPaths, QStringLiteral("a")}}),
              EncodableValue(EncodableList{}));
}

// The answer names what was removed, not what failed: the path the trash refused is missing from
// it.
TEST_F(DesktopChannelHostTest, RecycleAnswersThePathsThatAreGone) {
    shell->refusedByTrash = {QStringLiteral("/v/locked.mkv")};
    const EncodableValue answer = call(
        dc::kRecycle, EncodableMap{{dc::kPaths, EncodableList{QStringLiteral("/v/locked.mkv"),
                                                              QStringLiteral("/v/gone.mkv")}}});
    EXPECT_EQ(answer, EncodableValue(EncodableList{QStringLiteral("/v/gone.mkv")}));
}

// The shell is still asked once, with an empty list; there is no shortcut in the host.
TEST_F(DesktopChannelHostTest, RecycleOfAnEmptyListAnswersAnEmptyList) {
    EXPECT_EQ(call(dc::kRecycle, EncodableMap{{dc::kPaths, EncodableList{}}}),
              EncodableValue(EncodableList{}));
    EXPECT_EQ(shell->recycleCalls(), std::vector<QStringList>{QStringList{}});
}

// The second path is an integer, which reaches the shell as an empty string. The false answer
// comes from the shell's setting, not from the host rejecting the argument.
TEST_F(DesktopChannelHostTest, RevealAsksTheShellAndAnswersWhetherItShows) {
    EXPECT_EQ(call(dc::kReveal, EncodableMap{{dc::kPath, QStringLiteral("/v/a.mkv")}}),
              EncodableValue(true));
    shell->setRevealShows(false);
    EXPECT_EQ(call(dc::kReveal, EncodableMap{{dc::kPath, std::int32_t(3)}}), EncodableValue(false));
    EXPECT_EQ(shell->revealCalls(), QStringList({QStringLiteral("/v/a.mkv"), QString()}));
}

TEST_F(DesktopChannelHostTest, KnownFoldersAnswersTheFoldersThatResolve) {
    shell->folders = {{dc::kVideosFolder, QStringLiteral("/home/u/Videos")},
                      {dc::kPicturesFolder, QStringLiteral("/home/u/Pictures")}};
    EXPECT_EQ(
        call(dc::kKnownFolders),
        EncodableValue(EncodableMap{{dc::kVideosFolder, QStringLiteral("/home/u/Videos")},
                                    {dc::kPicturesFolder, QStringLiteral("/home/u/Pictures")}}));
    // With nothing resolved the answer is an empty map, not null.
    shell->folders.clear();
    EXPECT_EQ(call(dc::kKnownFolders), EncodableValue(EncodableMap{}));
}

TEST_F(DesktopChannelHostTest, AnUnknownMethodIsNotImplemented) {
    EXPECT_THROW(call(QStringLiteral("openRecycleBin")), engine::NotImplementedError);
}

TEST_F(DesktopChannelHostTest, IsFullscreenIsFalseBeforeAnySetFullscreen) {
    EXPECT_EQ(call(dc::kIsFullscreen), EncodableValue(false));
}

struct FullscreenCase {
    const char* name;
    HostWindowControl::State before;
    QRect geometry;
    friend void PrintTo(const FullscreenCase& value, std::ostream* out) { *out << value.name; }
};

class FullscreenRestore : public DesktopChannelHostTest,
                          public ::testing::WithParamInterface<FullscreenCase> {};

// The second "on" is the point of this test. The window already covers the screen by then, so
// saving its state again would replace the remembered one, and "off" would restore the full screen
// rectangle. From 900 by 600 at (200, 100), both calls must still lead back to exactly that.
TEST_P(FullscreenRestore, OnTwiceThenOffRestoresTheWindowAsItWas) {
    window.current = GetParam().before;
    window.rect = GetParam().geometry;
    EXPECT_TRUE(call(dc::kSetFullscreen, EncodableMap{{dc::kOn, true}}).isNull());
    EXPECT_EQ(call(dc::kIsFullscreen), EncodableValue(true));
    call(dc::kSetFullscreen, EncodableMap{{dc::kOn, true}});
    EXPECT_EQ(window.rect, FakeWindowControl::kScreen);
    call(dc::kSetFullscreen, EncodableMap{{dc::kOn, false}});
    EXPECT_EQ(window.current, GetParam().before);
    EXPECT_EQ(window.rect, GetParam().geometry);
    EXPECT_EQ(call(dc::kIsFullscreen), EncodableValue(false));
}

// Starting maximised shows that the state is restored along with the rectangle; a host that went
// back to a plain window would pass just the windowed case.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullscreenRestore,
    ::testing::Values(FullscreenCase{"FromMaximised", HostWindowControl::State::Maximized,
                                     FakeWindowControl::kMaximized},
                      FullscreenCase{"FromWindowed", HostWindowControl::State::Windowed,
                                     QRect(200, 100, 900, 600)}),
    testing_support::CaseName{});

struct OnCase {
    const char* name;
    EncodableValue arguments;
    friend void PrintTo(const OnCase& value, std::ostream* out) { *out << value.name; }
};

class SetFullscreenOff : public DesktopChannelHostTest,
                         public ::testing::WithParamInterface<OnCase> {};

// Full screen is entered first so that "off" has a visible effect. Even a bare true as the whole
// argument means off, because the flag is looked up in a map.
TEST_P(SetFullscreenOff, AnythingButTheBoolTrueCountsAsOff) {
    call(dc::kSetFullscreen, EncodableMap{{dc::kOn, true}});
    call(dc::kSetFullscreen, GetParam().arguments);
    EXPECT_EQ(window.current, HostWindowControl::State::Windowed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetFullscreenOff,
    ::testing::Values(OnCase{"String", EncodableMap{{dc::kOn, QStringLiteral("on")}}},
                      OnCase{"IntegerOne", EncodableMap{{dc::kOn, std::int32_t(1)}}},
                      OnCase{"Missing", EncodableMap{}}, OnCase{"NotAMap", EncodableValue(true)}),
    testing_support::CaseName{});

// The host has to go by the window's real state, not by its own last request. Otherwise it would
// still answer true here and take the next "on" for a repeat. The second entry also has to
// remember the new 800 by 500 rectangle in place of the earlier one.
TEST_F(DesktopChannelHostTest, FullScreenLeftByTheWindowManagerCanBeEnteredAgain) {
    call(dc::kSetFullscreen, EncodableMap{{dc::kOn, true}});
    window.current = HostWindowControl::State::Windowed; // the user pressed the WM's key
    window.rect = QRect(50, 50, 800, 500);
    EXPECT_EQ(call(dc::kIsFullscreen), EncodableValue(false));
    call(dc::kSetFullscreen, EncodableMap{{dc::kOn, true}});
    EXPECT_EQ(window.current, HostWindowControl::State::FullScreen);
    call(dc::kSetFullscreen, EncodableMap{{dc::kOn, false}});
    EXPECT_EQ(window.rect, QRect(50, 50, 800, 500));
}

// Delivery of host-to-application calls is ordered, so a final marker forward shows that
// nothing was sent before it.
TEST_F(DesktopChannelHostTest, AForwardSendsOpenFilesWithoutTheUnterminatedTail) {
    // The units spell "/a", a NUL and "/b". An argument counts once its NUL has arrived, so "/a"
    // is sent and "/b", cut off before its end, is dropped.
    EXPECT_TRUE(
        host.handleForward(instance_protocol::kForwardTag, units({u'/', u'a', 0, u'/', u'b'})));
    ASSERT_TRUE(testing_support::waitUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received[0].method, dc::kOpenFiles);
    EXPECT_EQ(received[0].arguments, EncodableValue(EncodableList{QStringLiteral("/a")}));
    EXPECT_EQ(window.raised, 1);
}

struct SilentForwardCase {
    const char* name;
    QByteArray payload;
    friend void PrintTo(const SilentForwardCase& value, std::ostream* out) { *out << value.name; }
};

class SilentForward : public DesktopChannelHostTest,
                      public ::testing::WithParamInterface<SilentForwardCase> {};

// The raise count is checked before the marker goes out, because the marker is a forward too and
// would raise the window again. A single received call holding "/m" then proves that the tested
// payload sent nothing, not even an empty list.
TEST_P(SilentForward, IsTakenSendsNothingAndRaisesTheWindow) {
    EXPECT_TRUE(host.handleForward(instance_protocol::kForwardTag, GetParam().payload));
    EXPECT_EQ(window.raised, 1);
    host.handleForward(instance_protocol::kForwardTag, buildForwardPayload({QStringLiteral("/m")}));
    ASSERT_TRUE(testing_support::waitUntil([&] { return !received.empty(); }));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].arguments, EncodableValue(EncodableList{QStringLiteral("/m")}));
}

// Three zero units are three empty arguments and an empty payload has none; both leave no file to
// open, but still bring the window forward.
INSTANTIATE_TEST_SUITE_P(Cases, SilentForward,
                         ::testing::Values(SilentForwardCase{"OnlyNuls", units({0, 0, 0})},
                                           SilentForwardCase{"NoArguments", QByteArray()}),
                         testing_support::CaseName{});

// The payload is well formed, so the tag alone decides: false tells the caller that the frame was
// not taken, and the window stays as it is.
TEST_F(DesktopChannelHostTest, AFrameWithAnotherTagIsNotTaken) {
    EXPECT_FALSE(host.handleForward(0x12345678, buildForwardPayload({QStringLiteral("/a")})));
    EXPECT_EQ(window.raised, 0);
}

// The same host also serves the files channel, so a second channel on the app end of the pair is
// enough to reach it.
TEST_F(DesktopChannelHostTest, TheFilesChannelCopiesOnTheWorkerAndTellsTheProgress) {
    namespace fc = engine::files_channel;
    engine::MethodChannel files{messengers.app(), fc::kChannel};
    std::vector<EncodableMap> progress;
    files.setMethodCallHandler([&](engine::MethodCall call, engine::MethodResult result) {
        if (call.method == fc::kTransferProgress && call.arguments.asMap()) {
            progress.push_back(*call.arguments.asMap());
        }
        result.success();
    });
    QTemporaryDir folder;
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("into"))));
    const QString clip = folder.filePath(QStringLiteral("clip.mp4"));
    {
        // The inner scope closes the file, which flushes all 5000 bytes to disk before the copy
        // reads it.
        QFile file(clip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, 'v'));
    }
    EXPECT_EQ(runTask(files.invoke(fc::kFileOperations)), EncodableValue(true));
    // On the desktop the ids are file paths, and the target folder is given here as an absolute
    // path despite the key's name.
    const EncodableMap arguments{{fc::kIds, EncodableList{EncodableValue(clip)}},
                                 {fc::kRelativePath, folder.filePath(QStringLiteral("into/"))}};
    // The answer is the number of files copied, as a 64-bit integer.
    EXPECT_EQ(runTask(files.invoke(fc::kCopyVideos, arguments)), EncodableValue(std::int64_t(1)));
    EXPECT_EQ(QFileInfo(folder.filePath(QStringLiteral("into/clip.mp4"))).size(), 5000);
    // The last progress is posted before the answer, so it has arrived by now.
    runTask(files.invoke(fc::kCancelTransfer));
    // The last report must have done equal to total, both at the 5000 bytes of the clip.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(*progress.back().find(fc::kDone), EncodableValue(std::int64_t(5000)));
    EXPECT_EQ(*progress.back().find(fc::kTotal), EncodableValue(std::int64_t(5000)));
    // The handler writes to progress, which is destroyed before files, so it is removed first.
    files.setMethodCallHandler({});
}

// Every field is set, so no key is left out and the whole order can be compared. The map is walked
// in its stored order. The duration must be Int64 although 83456 would fit in 32 bits, and the
// disc stays text because "1/2" is not a number.
TEST(ShellJobsProbeMap, PutsTheKeysInTheirFixedOrderWithTheirKinds) {
    const MediaProbe probe{83456,
                           1920,
                           1080,
                           3,
                           2019,
                           QStringLiteral("T"),
                           QStringLiteral("A"),
                           QStringLiteral("AA"),
                           QStringLiteral("Al"),
                           QStringLiteral("G"),
                           QStringLiteral("1/2")};
    const EncodableMap map = ShellJobs::probeMap(probe);
    QStringList keys;
    for (const auto& [key, value] : map) {
        keys.append(*key.asString());
    }
    EXPECT_EQ(keys, QStringList({dc::kDuration, dc::kFrameWidth, dc::kFrameHeight, dc::kTrack,
                                 dc::kYear, dc::kTitle, dc::kArtist, dc::kAlbumArtist, dc::kAlbum,
                                 dc::kGenre, dc::kDisc}));
    EXPECT_EQ(map.find(dc::kDuration)->type(), EncodableValue::Type::Int64);
    EXPECT_EQ(*map.find(dc::kDisc), EncodableValue(QStringLiteral("1/2")));
}

// Unset fields are left out, not sent as zeros or empty strings, so a missing key means the value
// is unknown.
TEST(ShellJobsProbeMap, AnEmptyProbeIsAnEmptyMap) {
    EXPECT_EQ(ShellJobs::probeMap(MediaProbe{}).size(), 0u);
}

} // namespace
