// Subtitles and audio tracks on real libmpv (no picture, no sound): a sidecar file chosen in the
// sheet becomes libmpv's selected external track and its cue reaches the screen's drawn text,
// and comes back when the video is opened again; "Off" and the embedded tracks of a multi-track
// file; the audio sheet; the subtitle delay; subtitle files libmpv cannot read; and an ASS file,
// which libmpv draws itself.

#include "tests/app/player/file_video.h"
#include "tests/app/player/mpv_player_test.h"

#include "app/library/stores/video_memory_store.h"
#include "app/library/video_choices.h"
#include "app/platform/media_player.h"
#include "app/platform/mpv_names.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_prefs.h"
#include "app/player/player_screen_state.h"
#include "app/player/subtitle_overlay.h"
#include "app/player/track_sheet_models.h"

#include "support/case_name.h"
#include "support/player_media_fixtures.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using player_test::FileVideo;
using testing_support::PlayerMediaFixtures;
using testing_support::runTask;
using testing_support::waitUntil;

// Runs a PlayerScreenState on a real libmpv player and compares what libmpv reports, what the
// overlay shows and what VideoMemoryStore keeps for the video's path. A test writes its files into
// a temporary folder, calls open(), scripts the sheet's answer and then polls with waitUntil,
// since a choice reaches libmpv and comes back asynchronously. Stored choices outlive the screen,
// so closing and opening the same path again shows what is restored. The parameterised tests run
// the same screen against a file that is absent and one full of junk.
QByteArray assScript(const char* text) {
    return QByteArray("[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 240\n\n"
                      "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, "
                      "SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, "
                      "StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
                      "Alignment, MarginL, MarginR, MarginV, Encoding\n"
                      "Style: Own,Sans,40,&H0000FFFF,&H0000FFFF,&H00000000,&H00000000,-1,0,0,0,"
                      "100,100,0,0,1,0,0,8,10,10,10,1\n\n"
                      "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, "
                      "MarginV, Effect, Text\n"
                      "Dialogue: 0,0:00:00.00,0:00:09.00,Own,,0,0,0,,") +
           text + "\n";
}

// Holds one screen at a time on the handler and player of the base class, with sheets that are
// answered by the test instead of being shown.
class SubtitleMpvTest : public player_test::MpvPlayerTest {
protected:
    void SetUp() override {
        MpvPlayerTest::SetUp();
        ASSERT_TRUE(folder.isValid());
    }
    // The screen goes first, because it was built on the handler that the base class still has to
    // take down.
    void TearDown() override {
        close();
        MpvPlayerTest::TearDown();
    }

    // Plays a single file and returns once loading is over and libmpv knows the duration. The
    // reference dies with the screen, so it must not be used after close() or another open().
    PlayerScreenState& open(const QString& path) {
        PlayerScreenServices services = PlayerScreenServices::defaults();
        services.desktop = false;
        // The sheets answer what the test chose; a held sheet lets the test read its model.
        services.showSheet = [this](QUrl, QVariantMap properties,
                                    GlassSheetOptions) -> QCoro::Task<QVariant> {
            // Kept before the answer is given, so that a test can read the rows the sheet would
            // have shown.
            shownModel = properties.value(QStringLiteral("model")).value<QObject*>();
            // The copy keeps nextAnswer intact for later sheets, as GCC 12 moves a member named in
            // co_return.
            const QVariant answer = nextAnswer;
            co_return answer;
        };
        screen = std::make_unique<PlayerScreenState>(*handler, services);
        screen->setItems({PlayItem::asset(std::make_shared<FileVideo>(path))});
        screen->start();
        // An ASSERT cannot stand here, since googletest allows it only in functions that return
        // void; after a timeout the failure is recorded and the test goes on.
        EXPECT_TRUE(
            waitUntil([&] { return !screen->loading() && mpv->state().duration > 0ms; }, 10s));
        return *screen;
    }
    // The condition is never met, so the wait always takes its full 200 ms. That gives work
    // started by the screen time to end before another screen opens or the player is taken down.
    void close() {
        screen.reset();
        waitUntil([] { return false; }, 200ms);
    }
    // The value is a track id, "no" for off, or "file:" followed by a path. It must be set before
    // the sheet opens, since the sheet reads it then. The short wait lets the answer travel but
    // does not prove that libmpv has acted on it, so callers wait for their own condition.
    void chooseSubtitle(const QString& value) {
        nextAnswer = value;
        screen->controls()->openSubtitleSheet();
        waitUntil([] { return false; }, 100ms);
    }
    // Runs the asynchronous read to its end and hands back plain text. Every call asks again,
    // which is why it can be used inside a waitUntil condition.
    QString property(const char* name) {
        return runTask(mpv->propertyText(QString::fromLatin1(name)));
    }
    // The selected subtitle track, when it is an external one.
    std::optional<MediaTrack> selectedExternal() const {
        for (const MediaTrack& t : mpv->state().tracks.subtitle) {
            // Both tests are needed: the id alone would also match an embedded track, and the flag
            // alone would match an added file that is not selected.
            if (t.id == mpv->state().track.subtitle && t.isExternal) {
                return t;
            }
        }
        return std::nullopt;
    }
    // An ASS file with a style of its own (yellow, 40 px, bold, at the top) and one event from
    // 0 to 9 s.
    static bool writeAss(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        file.write(assScript("Styled by its own file"));
        return true;
    }
    // A 10-second clip named Movie.mp4 with Movie.en.srt beside it.
    QString movieWithSidecar() {
        // The clip is copied so that the sidecar can lie beside it under the same base name
        // without anything being written next to the fixture.
        const QString clip = PlayerMediaFixtures::instance().clip(10);
        const QString movie = QDir(folder.path()).filePath(QStringLiteral("Movie.mp4"));
        EXPECT_TRUE(QFile::copy(clip, movie));
        // The file is flushed and closed when srt goes out of scope at the return, so the sidecar
        // is complete before a test opens the movie.
        QFile srt(QDir(folder.path()).filePath(QStringLiteral("Movie.en.srt")));
        EXPECT_TRUE(srt.open(QIODevice::WriteOnly));
        srt.write("1\n00:00:00,000 --> 00:00:09,000\nHello from the sidecar\n\n");
        return movie;
    }

    // Googletest builds a new fixture object for each test, so every test has its own folder,
    // removed with its files at the end. The paths differ too, which keeps the choices stored by
    // path apart.
    QTemporaryDir folder;
    std::unique_ptr<PlayerScreenState> screen;
    QVariant nextAnswer;
    // Becomes null by itself when the model is deleted, so a test can ask isNull() instead of
    // following a dangling pointer.
    QPointer<QObject> shownModel;
};

TEST_F(SubtitleMpvTest, AChosenSidecarShowsItsCueAndComesBackWhenTheVideoOpensAgain) {
    const QString movie = movieWithSidecar();
    const QString sidecar = QDir(folder.path()).filePath(QStringLiteral("Movie.en.srt"));
    PlayerScreenState& state = open(movie);
    // The folder listing is not part of what open() waits for, so the sidecar may turn up a little
    // later.
    ASSERT_TRUE(waitUntil([&] { return state.sidecarSubtitles() == QStringList{sidecar}; }, 5s));
    // Our drawing, not libmpv's.
    EXPECT_EQ(property(mpv_names::property::subVisibility), QStringLiteral("no"));

    chooseSubtitle(QStringLiteral("file:") + sidecar);
    ASSERT_TRUE(waitUntil([&] { return selectedExternal().has_value(); }, 5s));
    EXPECT_EQ(selectedExternal()->externalFilename, sidecar);
    ASSERT_TRUE(waitUntil(
        [&] { return state.subtitles()->text() == QStringLiteral("Hello from the sidecar"); }, 5s));
    EXPECT_EQ(VideoMemoryStore::choicesFor(movie).subtitle, VideoChoices::subtitleFile(sidecar));

    // Chosen again: still one external track.
    chooseSubtitle(QStringLiteral("no"));
    chooseSubtitle(QStringLiteral("file:") + sidecar);
    ASSERT_TRUE(waitUntil([&] { return selectedExternal().has_value(); }, 5s));
    // Counts the external tracks whether selected or not: loading the same file a second time
    // would give 2 here although the selection looked right.
    int externals = 0;
    for (const MediaTrack& t : mpv->state().tracks.subtitle) {
        externals += t.isExternal ? 1 : 0;
    }
    EXPECT_EQ(externals, 1);

    close();
    // No sheet is opened this time, so the sidecar can come back only through the choice stored
    // for this path.
    PlayerScreenState& again = open(movie);
    ASSERT_TRUE(waitUntil([&] { return selectedExternal().has_value(); }, 5s));
    EXPECT_EQ(selectedExternal()->externalFilename, sidecar);
    EXPECT_EQ(again.chosenSubtitleFile(), sidecar);
    EXPECT_TRUE(waitUntil(
        [&] { return again.subtitles()->text() == QStringLiteral("Hello from the sidecar"); }, 5s));
}

TEST_F(SubtitleMpvTest, OffTurnsSubtitlesOffAndIsRemembered) {
    const QString movie = movieWithSidecar();
    const QString sidecar = QDir(folder.path()).filePath(QStringLiteral("Movie.en.srt"));
    PlayerScreenState& state = open(movie);
    ASSERT_TRUE(waitUntil([&] { return !state.sidecarSubtitles().isEmpty(); }, 5s));
    chooseSubtitle(QStringLiteral("file:") + sidecar);
    // Something must be selected first, or the checks for "no" and for an empty text would hold
    // without the sheet having done anything.
    ASSERT_TRUE(waitUntil([&] { return selectedExternal().has_value(); }, 5s));
    chooseSubtitle(QStringLiteral("no"));
    ASSERT_TRUE(waitUntil([&] { return mpv->state().track.subtitle == u"no"; }, 5s));
    EXPECT_EQ(property(mpv_names::property::sid), QStringLiteral("no"));
    EXPECT_TRUE(waitUntil([&] { return state.subtitles()->text().isEmpty(); }, 5s));
    // Off is stored as a choice of its own, which differs from having no stored choice at all.
    EXPECT_EQ(VideoMemoryStore::choicesFor(movie).subtitle, VideoChoices::subtitlesOff());
}

TEST_F(SubtitleMpvTest, TheTracksOfAMultiTrackFileGetTheirLabelsAndCanBeChosen) {
    const QString mkv = PlayerMediaFixtures::instance().multiTrackMkv();
    ASSERT_FALSE(mkv.isEmpty());
    PlayerScreenState& state = open(mkv);
    // The whole list is awaited because the index 3 used below needs four entries. The list is
    // longer than the sheet, which shows three rows: "Off", "English" and the untitled track.
    ASSERT_TRUE(waitUntil([&] { return mpv->state().tracks.subtitle.size() == 4; }, 5s));

    // An empty answer chooses nothing, so this opening serves only to get at the model.
    nextAnswer = QVariant();
    state.controls()->openSubtitleSheet();
    ASSERT_TRUE(waitUntil([&] { return !shownModel.isNull(); }, 2s));
    auto* sheet = qobject_cast<SubtitleSheetModel*>(shownModel.data());
    ASSERT_NE(sheet, nullptr);
    QStringList labels;
    for (const TrackSheetEntry& entry : sheet->entries()) {
        labels.append(entry.label);
    }
    // The id is read from the player and not written out, because the label is built from it: an
    // id of "2" gives "Subtitle 2".
    const QString untitled = mpv->state().tracks.subtitle.at(3).id;
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Off"), QStringLiteral("English"),
                                   QStringLiteral("Subtitle ") + untitled}));
    shownModel.clear();

    // The untitled track, chosen: its cue shows.
    chooseSubtitle(untitled);
    ASSERT_TRUE(waitUntil([&] { return mpv->state().track.subtitle == untitled; }, 5s));
    EXPECT_TRUE(waitUntil(
        [&] { return state.subtitles()->text() == QStringLiteral("Hello from the fixture"); }, 5s));
    EXPECT_EQ(VideoMemoryStore::choicesFor(mkv).subtitle, VideoChoices::embeddedSubtitle(untitled));

    // The audio sheet: "Track auto", "Commentary" and the German track by its language.
    EXPECT_TRUE(state.controls()->hasAudioChoice());
    // The answer is a track id as text. The same "2" must then appear in the player's state, in
    // libmpv's own property and in the stored choice.
    nextAnswer = QStringLiteral("2");
    state.controls()->openAudioTrackSheet();
    ASSERT_TRUE(waitUntil([&] { return !shownModel.isNull(); }, 2s));
    auto* audio = qobject_cast<AudioTrackSheetModel*>(shownModel.data());
    ASSERT_NE(audio, nullptr);
    QStringList audioLabels;
    for (const TrackSheetEntry& entry : audio->entries()) {
        audioLabels.append(entry.label);
    }
    EXPECT_EQ(audioLabels, (QStringList{QStringLiteral("Track auto"), QStringLiteral("Commentary"),
                                        QStringLiteral("ger")}));
    ASSERT_TRUE(waitUntil([&] { return mpv->state().track.audio == u"2"; }, 5s));
    EXPECT_EQ(property(mpv_names::property::aid), QStringLiteral("2"));
    EXPECT_EQ(VideoMemoryStore::choicesFor(mkv).audioTrack, QStringLiteral("2"));
}

TEST_F(SubtitleMpvTest, FourPlusPressesDelayTheSubtitlesByTwoSeconds) {
    const QString movie = movieWithSidecar();
    PlayerScreenState& state = open(movie);
    for (int i = 0; i < 4; ++i) {
        // The presses follow each other without a wait and must still add up: four steps of 0.5 s
        // make 2.0. Both numbers are exact in binary, so the comparison below needs no tolerance.
        state.controls()->adjustSubDelay(SubtitleSheetModel::kSyncStep);
    }
    ASSERT_TRUE(
        waitUntil([&] { return property(mpv_names::property::subDelay).toDouble() == 2.0; }, 5s));
    EXPECT_EQ(state.controls()->subDelay(), 2.0);
}

struct UnreadableCase {
    // Letters only, since googletest accepts no spaces or dashes in a test name.
    const char* name;
    // Bytes of random junk written under the name; -1: no file at all.
    qint64 junkBytes;
};

// Joins the player fixture with a parameter, so each TEST_P below runs once for the absent file
// and once for the junk.
class UnreadableFiles : public SubtitleMpvTest,
                        public ::testing::WithParamInterface<UnreadableCase> {
protected:
    // A file libmpv refuses, in the test's folder.
    QString unreadable() {
        // By its name the junk counts as a sidecar of Movie.mp4 as well, so the folder can hold
        // two matching files in that case.
        const QString path = QDir(folder.path()).filePath(QStringLiteral("Movie.junk.srt"));
        // With -1 the path is returned but nothing is created; 0 would create an empty file, which
        // is a different case.
        if (GetParam().junkBytes >= 0) {
            QFile junk(path);
            EXPECT_TRUE(junk.open(QIODevice::WriteOnly));
            QByteArray bytes(GetParam().junkBytes, Qt::Uninitialized);
            // The fixed seed gives the same bytes on every run, so a failure can be repeated.
            QRandomGenerator generator(32);
            // Fills whole 32-bit numbers: 20,971,520 bytes make 5,242,880 of them. A size that is
            // not a multiple of four would leave up to three bytes at the end uninitialised.
            generator.fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                bytes.size() / qsizetype(sizeof(quint32)));
            EXPECT_EQ(junk.write(bytes), bytes.size());
        }
        return path;
    }
};

// The sidecar's cue on screen, then a file libmpv refuses: the cue must not stay under the
// refused file's name, nothing is chosen or remembered for it, the user is told, the video plays.
TEST_P(UnreadableFiles, TurnSubtitlesOffInsteadOfLeavingTheLastFilesTextOnScreen) {
    const QString movie = movieWithSidecar();
    const QString sidecar = QDir(folder.path()).filePath(QStringLiteral("Movie.en.srt"));
    const QString bad = unreadable();
    PlayerScreenState& state = open(movie);
    chooseSubtitle(QStringLiteral("file:") + sidecar);
    // The cue has to be on screen first; otherwise the later check for an empty text would prove
    // nothing.
    ASSERT_TRUE(waitUntil(
        [&] { return state.subtitles()->text() == QStringLiteral("Hello from the sidecar"); }, 5s));
    QStringList messages;
    // Connected before the file is added, so that a message sent straight away is not missed.
    QObject::connect(&state, &PlayerScreenState::messageRequested,
                     [&messages](const QString& text) { messages.append(text); });

    state.addSubtitleFile(bad);
    // The limit is longer than elsewhere to leave room for libmpv to go through the junk before it
    // gives up.
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }, 20s));
    // Comparing the whole list also checks that the user is told once and not several times.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Couldn't read that subtitle file")});
    EXPECT_TRUE(waitUntil([&] { return mpv->state().track.subtitle == u"no"; }, 5s));
    EXPECT_EQ(property(mpv_names::property::sid), QStringLiteral("no"));
    EXPECT_TRUE(waitUntil([&] { return state.subtitles()->text().isEmpty(); }, 5s));
    EXPECT_EQ(state.chosenSubtitleFile(), std::nullopt);
    // Subtitles are off for now, yet the store still names the sidecar: a refused file does not
    // replace the last choice that worked.
    EXPECT_EQ(VideoMemoryStore::choicesFor(movie).subtitle, VideoChoices::subtitleFile(sidecar));
    // Longer than the failure check waits after an error text.
    waitUntil([] { return false; }, 1500ms);
    EXPECT_FALSE(state.failed());
    EXPECT_FALSE(state.errorVisible());
    EXPECT_TRUE(mpv->state().playing);
}

TEST_P(UnreadableFiles, ARememberedOneIsForgotten) {
    const QString movie = movieWithSidecar();
    const QString bad = unreadable();
    // Written straight into the store, and before the screen opens, to stand for a choice made at
    // an earlier viewing.
    runTask(VideoMemoryStore::setSubtitle(movie, VideoChoices::subtitleFile(bad)));
    PlayerScreenState& state = open(movie);
    // Reads the store afresh at each call; true means that no subtitle choice is left, not even
    // "off".
    const auto forgotten = [&] { return !VideoMemoryStore::choicesFor(movie).subtitle; };
    if (GetParam().junkBytes >= 0) {
        EXPECT_TRUE(waitUntil(forgotten, 20s));
    } else {
        // A file that is gone is not even tried, and stays remembered (its disk may come back).
        waitUntil([] { return false; }, 1s);
        EXPECT_FALSE(forgotten());
    }
    EXPECT_EQ(state.chosenSubtitleFile(), std::nullopt);
    EXPECT_EQ(mpv->state().track.subtitle, QStringLiteral("no"));
}

// The shift gives 20 × 1,048,576 = 20,971,520 bytes, and -1 is the mark for no file.
INSTANTIATE_TEST_SUITE_P(Files, UnreadableFiles,
                         ::testing::Values(UnreadableCase{"Gone", -1},
                                           UnreadableCase{"TwentyMegabytesOfJunk", 20 << 20}),
                         testing_support::CaseName{});

// libmpv draws SSA/ASS tracks itself, in their own style; plain text is the screen's to draw.
TEST_F(SubtitleMpvTest, AnAssFileIsDrawnByLibmpvAndATextFileByTheScreen) {
    const QString movie = movieWithSidecar();
    const QString sidecar = QDir(folder.path()).filePath(QStringLiteral("Movie.en.srt"));
    const QString styled = QDir(folder.path()).filePath(QStringLiteral("Movie.styled.ass"));
    ASSERT_TRUE(writeAss(styled));
    PlayerScreenState& state = open(movie);

    state.addSubtitleFile(styled);
    ASSERT_TRUE(waitUntil([&] { return selectedExternal().has_value(); }, 5s));
    // The codec tells the two ways of drawing apart: with "ass" libmpv's visibility goes on and
    // the overlay stays hidden.
    EXPECT_EQ(selectedExternal()->codec, QStringLiteral("ass"));
    EXPECT_TRUE(
        waitUntil([&] { return property(mpv_names::property::subVisibility) == u"yes"; }, 5s));
    // Shows that libmpv has reached the event itself, since visibility alone would also be on with
    // nothing to draw.
    EXPECT_TRUE(waitUntil(
        [&] { return property(mpv_names::property::subText) == u"Styled by its own file"; }, 5s));
    EXPECT_FALSE(state.subtitles()->shown()) << "drawn once, by libmpv";

    chooseSubtitle(QStringLiteral("file:") + sidecar);
    EXPECT_TRUE(waitUntil(
        [&] { return state.subtitles()->text() == QStringLiteral("Hello from the sidecar"); }, 5s));
    // Read once without waiting: when the overlay has the cue, libmpv's drawing must already be
    // off, or the text would appear twice.
    EXPECT_EQ(property(mpv_names::property::subVisibility), QStringLiteral("no"));
}

} // namespace
