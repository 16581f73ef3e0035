// The controls' subtitle and audio-track sheets, the subtitle files and the drawn subtitles on
// the player screen against the fake player: what the sheets list and mark, what a choice does
// and remembers, the sync and style rows, the picker and the online search, and libmpv's own
// drawing for bitmap tracks.

#include "tests/app/player/player_screen_fixture.h"

#include "app/library/stores/video_memory_store.h"
#include "app/library/video_choices.h"
#include "app/platform/mpv_names.h"
#include "app/player/open_subtitles.h"
#include "app/player/player_prefs.h"
#include "app/player/subtitle_overlay.h"
#include "app/player/track_sheet_models.h"

#include "support/case_name.h"
#include "support/run_task.h"

#include <QSignalSpy>

namespace player_test {
namespace {

using testing_support::CaseName;

// Title and language default to empty, which builds a track known by its id alone. That is the
// case where a label falls back to a number: track("3") is listed as "Subtitle 3" among subtitles
// and as "Track 3" among audio tracks.
MediaTrack track(const char* id, const char* title = "", const char* language = "") {
    MediaTrack t;
    t.id = QString::fromLatin1(id);
    t.title = QString::fromUtf8(title);
    t.language = QString::fromUtf8(language);
    return t;
}

// Title and language stay empty here, so an external track can only be labelled by its id. The
// file path is what trackEntries() compares with the files the sheet lists already.
MediaTrack external(const char* id, const QString& file) {
    MediaTrack t = track(id);
    t.isExternal = true;
    t.externalFilename = file;
    return t;
}

// Keeps the order of the entries, so one comparison of the result checks the wording, the order
// and the number of rows together. Values and marks are not covered and need checks of their own.
QStringList labels(const QList<TrackSheetEntry>& entries) {
    QStringList list;
    for (const TrackSheetEntry& entry : entries) {
        list.append(entry.label);
    }
    return list;
}

// ---- the models alone ----

TEST(SubtitleSheetEntries, LabelEachTrackAndLeaveOutFilesListedAlready) {
    MediaTracks tracks = MediaTracks::none();
    // One track for each labelling rule: a title wins over the language ("English", not "eng"), a
    // language stands in for a missing title, and a track with neither is numbered by its id. The
    // two external tracks differ in whether the sheet lists their file already.
    tracks.subtitle += {track("1", "English", "eng"), track("2", "", "ger"), track("3"),
                        external("4", QStringLiteral("/videos/a.srt")),
                        external("5", QStringLiteral("/cache/subtitles/9-x.srt"))};
    // The listed path has an extra "./" that the track's path lacks, so the two match only if
    // paths are compared in a normalised form. Track 4 then drops out, while track 5 stays because
    // its file is not in the list.
    const QList<TrackSheetEntry> entries =
        SubtitleSheetModel::trackEntries(tracks, {QStringLiteral("/videos/./a.srt")});
    EXPECT_EQ(labels(entries),
              (QStringList{QStringLiteral("English"), QStringLiteral("ger"),
                           QStringLiteral("Subtitle 3"), QStringLiteral("Subtitle 5")}));
    // With track 4 left out, the fourth entry is track 5. Its value has to be the track id "5",
    // since a position in the list would select the wrong track when answered.
    EXPECT_EQ(entries[3].value, QStringLiteral("5"));
}

// The chosen file, the track id the player reports ("no" for off) and the entry value expected to
// carry the mark. The list of files is the same for each case: just /v/a.srt.
struct MarkCase {
    const char* name;
    // Empty when no subtitle file has been chosen, in which case the selected track decides the
    // mark.
    std::optional<QString> chosen;
    const char* selected;
    const char* marked;
};

class SubtitleSheetMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(SubtitleSheetMark, IsTheListedFileElseTheSelectedTrack) {
    SelectedTracks selected;
    selected.subtitle = QString::fromLatin1(GetParam().selected);
    EXPECT_EQ(SubtitleSheetModel::markedValueFor({QStringLiteral("/v/a.srt")}, GetParam().chosen,
                                                 selected),
              QString::fromLatin1(GetParam().marked));
}

// "UnlistedFile" is the case to keep in mind: /cache/b.srt has no entry of its own, so marking
// "file:/cache/b.srt" would mark nothing. The mark goes to track 3 instead, which the sheet can
// show.
INSTANTIATE_TEST_SUITE_P(
    Choices, SubtitleSheetMark,
    ::testing::Values(MarkCase{"ListedFile", QStringLiteral("/v/a.srt"), "3", "file:/v/a.srt"},
                      MarkCase{"UnlistedFile", QStringLiteral("/cache/b.srt"), "3", "3"},
                      MarkCase{"NoFile", std::nullopt, "2", "2"},
                      MarkCase{"Off", std::nullopt, "no", "no"}),
    CaseName{});

TEST(AudioSheetEntries, ListTheAutomaticEntryAndEveryTrackMarkingTheSelectedOne) {
    MediaTracks tracks = MediaTracks::none();
    tracks.audio += {track("1", "Commentary", "eng"), track("2", "", "ger"), track("3")};
    SelectedTracks selected;
    selected.audio = QStringLiteral("2");
    // The automatic entry comes first and shifts the tracks by one, so the selected track "2" is
    // found at index 2 and "Commentary" at index 1.
    const QList<TrackSheetEntry> entries = AudioTrackSheetModel::audioEntries(tracks, selected);
    EXPECT_EQ(labels(entries),
              (QStringList{QStringLiteral("Track auto"), QStringLiteral("Commentary"),
                           QStringLiteral("ger"), QStringLiteral("Track 3")}));
    EXPECT_TRUE(entries[2].marked);
    // The automatic entry must stay unmarked as well when a definite track is selected, so that
    // the sheet shows a single mark.
    EXPECT_FALSE(entries[0].marked || entries[1].marked || entries[3].marked);
}

// The three calls cover a step (20 to 24), the wrap from the last size (52 to 20) and a value that
// is not in the list. 33 has no successor, so the cycle begins again at the first size.
TEST(NextIn, CyclesAndStartsOverForAnUnknownValue) {
    const QList<double>& sizes = SubtitleSheetModel::fontSizes();
    EXPECT_EQ(nextIn(sizes, 20.0), 24.0);
    EXPECT_EQ(nextIn(sizes, 52.0), 20.0);
    EXPECT_EQ(nextIn(sizes, 33.0), 20.0);
}

// ---- on the screen ----

class SubtitleSheets : public PlayerScreenTest {
protected:
    // Opens the subtitle sheet and holds it open; answer() closes it.
    SubtitleSheetModel* openSubtitleSheet() {
        // A new pending reply for each opening keeps the sheet open until answer() completes it.
        // It has to be in place before the controls open the sheet.
        sheetGate = PlayerReply<void>();
        screen->controls()->openSubtitleSheet();
        settle();
        // The result is null when no sheet was shown and also when the newest sheet has another
        // kind of model, so a single ASSERT_NE in a test covers both.
        return sheetProperties.isEmpty()
                   ? nullptr
                   : qobject_cast<SubtitleSheetModel*>(
                         sheetProperties.last().value(QStringLiteral("model")).value<QObject*>());
    }
    // Shares sheetGate with the subtitle sheet, so one sheet has to be answered before the next is
    // opened.
    AudioTrackSheetModel* openAudioSheet() {
        sheetGate = PlayerReply<void>();
        screen->controls()->openAudioTrackSheet();
        settle();
        return sheetProperties.isEmpty()
                   ? nullptr
                   : qobject_cast<AudioTrackSheetModel*>(
                         sheetProperties.last().value(QStringLiteral("model")).value<QObject*>());
    }
    // Needs a sheet opened by one of the helpers above, because it completes that sheet's gate.
    // The answer is queued before the gate is released, so it is there when the waiting code goes
    // on. An empty QVariant closes the sheet without a choice.
    void answer(const QVariant& value) {
        sheetAnswers.append(value);
        sheetGate->succeed();
        // The gate is used up by one answer; the next opening installs its own.
        sheetGate.reset();
        settle();
    }
    // Opens the sheet and chooses the value at once.
    void choose(const QString& value) {
        // A fatal assertion leaves just this helper and not the test that called it. If the sheet
        // did not open, nothing is answered and the test runs on to its own checks.
        ASSERT_NE(openSubtitleSheet(), nullptr);
        answer(value);
    }
    // Asks the store and not the screen, so a test sees what a later opening would find. An empty
    // result means nothing is remembered, which is different from a remembered
    // VideoChoices::subtitlesOff().
    std::optional<QString> rememberedSubtitle(const QString& id) {
        return VideoMemoryStore::choicesFor(id).subtitle;
    }
    // Counts in the player's own track list, so a file added twice gives 2 even though the sheet
    // would list it once.
    int externalTracks() const {
        int count = 0;
        for (const MediaTrack& t : fake->state().tracks.subtitle) {
            count += t.isExternal ? 1 : 0;
        }
        return count;
    }
    QString mpv(const char* name) const {
        return fake->mpvProperties().value(QString::fromLatin1(name));
    }
    // Registers the media with the fake player, which has to happen before the item is opened. The
    // codecs belong to the subtitle tracks in order: the first codec is track "1", the second
    // track "2".
    PlayItem videoWithTracks(const QString& path, int subtitles, QStringList codecs = {},
                             int audio = 1) {
        PlayItem item = video(path);
        fake->addMedia(path, FakeMedia{.duration = 100s,
                                       .audioTracks = audio,
                                       .subtitleTracks = subtitles,
                                       .subtitleCodecs = std::move(codecs)});
        return item;
    }
};

TEST_F(SubtitleSheets, AVideoWithoutSubtitlesOffersOffThePickerAndTheSearch) {
    PlayerScreenState& state = open({video(QStringLiteral("/videos/a.mp4"))});
    SubtitleSheetModel* sheet = openSubtitleSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheetsShown.last(), QStringLiteral("SubtitleSheet.qml"));
    // "Off" is a real entry and is listed even with nothing to switch off. It also carries the
    // mark, because no track is selected.
    EXPECT_EQ(labels(sheet->entries()), QStringList{QStringLiteral("Off")});
    EXPECT_TRUE(sheet->entries()[0].marked);
    EXPECT_TRUE(sheet->canPick());
    EXPECT_TRUE(sheet->canFind());
    // The sync and style rows depend on a subtitle being selected; the sidecar test below sees
    // them appear once a file is chosen.
    EXPECT_FALSE(sheet->rowsShown());
    EXPECT_TRUE(state.controls()->showSubtitlesButton());
    answer(QVariant());
}

TEST_F(SubtitleSheets, AnAudioItemHasNeitherPickerNorSearch) {
    PlayerScreenState& state = open({song(QStringLiteral("/music/a.mp3"))});
    SubtitleSheetModel* sheet = openSubtitleSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->canPick());
    // Called on the state directly, past the sheet and its hidden buttons. The refusal therefore
    // has to be in the state's own methods, and neither the picker nor the search may be reached.
    state.pickSubtitleFile();
    state.findSubtitles();
    settle();
    EXPECT_EQ(picks, 0);
    EXPECT_TRUE(searchQueries.isEmpty());
    answer(QVariant());
}

TEST_F(SubtitleSheets, ASidecarFileIsSelectedOnceAndRememberedHoweverOftenItIsChosen) {
    sidecarFiles = {QStringLiteral("/videos/a.srt"), QStringLiteral("/videos/a.en.srt")};
    PlayerScreenState& state = open({video(QStringLiteral("/videos/a.mp4"))});
    SubtitleSheetModel* sheet = openSubtitleSheet();
    ASSERT_NE(sheet, nullptr);
    // "Off" comes first, then the sidecar files in the order they were found, labelled by file
    // name without the folder.
    EXPECT_EQ(labels(sheet->entries()), (QStringList{QStringLiteral("Off"), QStringLiteral("a.srt"),
                                                     QStringLiteral("a.en.srt")}));
    // The "file:" prefix keeps paths apart from track ids such as "2", from "no" and from the
    // "action:" values, which all arrive as plain strings.
    answer(QStringLiteral("file:/videos/a.en.srt"));

    EXPECT_EQ(state.chosenSubtitleFile(), QStringLiteral("/videos/a.en.srt"));
    EXPECT_EQ(rememberedSubtitle(QStringLiteral("/videos/a.mp4")),
              VideoChoices::subtitleFile(QStringLiteral("/videos/a.en.srt")));
    ASSERT_EQ(externalTracks(), 1);
    // The id the player gave the added file. It is kept so that the second choice below can be
    // shown to reuse this very track.
    const QString added = fake->state().track.subtitle;
    EXPECT_NE(added, QStringLiteral("no"));

    // Again after another choice: the same track comes back, no second one is added.
    choose(QStringLiteral("no"));
    EXPECT_EQ(fake->state().track.subtitle, QStringLiteral("no"));
    // Switching off is remembered as a choice of its own and replaces the file, rather than
    // clearing the memory.
    EXPECT_EQ(rememberedSubtitle(QStringLiteral("/videos/a.mp4")), VideoChoices::subtitlesOff());
    EXPECT_EQ(state.chosenSubtitleFile(), std::nullopt);
    choose(QStringLiteral("file:/videos/a.en.srt"));
    EXPECT_EQ(externalTracks(), 1);
    EXPECT_EQ(fake->state().track.subtitle, added);

    // The file's entry is marked and libmpv's own entry for it is not listed.
    sheet = openSubtitleSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->markedValue(), QStringLiteral("file:/videos/a.en.srt"));
    // "Off" and the two sidecar files. The external track that the choice added would make a
    // fourth row if it were listed beside its own file.
    EXPECT_EQ(sheet->entries().size(), 3);
    EXPECT_TRUE(sheet->rowsShown());
    answer(QVariant());
}

TEST_F(SubtitleSheets, AnEmbeddedTrackIsSelectedAndRememberedByItsId) {
    sidecarFiles = {QStringLiteral("/videos/a.srt")};
    PlayerScreenState& state = open({videoWithTracks(QStringLiteral("/videos/a.mp4"), 2)});
    // A file is chosen first so that the embedded choice has something to replace:
    // chosenSubtitleFile() must become empty again, or the sheet would go on marking the file.
    choose(QStringLiteral("file:/videos/a.srt"));
    SubtitleSheetModel* sheet = openSubtitleSheet();
    ASSERT_NE(sheet, nullptr);
    // Files come before embedded tracks. The external track now loaded for a.srt is missing from
    // the rows, since its file is listed already.
    EXPECT_EQ(labels(sheet->entries()),
              (QStringList{QStringLiteral("Off"), QStringLiteral("a.srt"),
                           QStringLiteral("Subtitle 1"), QStringLiteral("Subtitle 2")}));
    answer(QStringLiteral("2"));
    EXPECT_EQ(fake->state().track.subtitle, QStringLiteral("2"));
    EXPECT_EQ(state.chosenSubtitleFile(), std::nullopt);
    EXPECT_EQ(rememberedSubtitle(QStringLiteral("/videos/a.mp4")),
              VideoChoices::embeddedSubtitle(QStringLiteral("2")));
}

TEST_F(SubtitleSheets, AValueMatchingNothingOnlyClosesTheSheet) {
    PlayerScreenState& state = open({videoWithTracks(QStringLiteral("/videos/a.mp4"), 1)});
    // Three values without an entry here: a track id beyond the single track, a file the sheet
    // does not list, and "auto", which belongs to the audio sheet.
    choose(QStringLiteral("7"));
    choose(QStringLiteral("file:/elsewhere.srt"));
    choose(QStringLiteral("auto"));
    EXPECT_EQ(fake->state().track.subtitle, QStringLiteral("no"));
    EXPECT_EQ(state.chosenSubtitleFile(), std::nullopt);
    // Empty and not subtitlesOff(): a value that matches nothing must not be stored as a decision
    // to switch subtitles off.
    EXPECT_EQ(rememberedSubtitle(QStringLiteral("/videos/a.mp4")), std::nullopt);
}

TEST_F(SubtitleSheets, AStreamSelectsFilesButRemembersNothing) {
    // Files are on offer, yet the stream is expected to list none of them; a sidecar belongs to a
    // local video.
    sidecarFiles = {QStringLiteral("/tmp/s.srt")};
    const QString address = QStringLiteral("https://example.com/live.m3u8");
    PlayerScreenState& state = open({stream(address)});
    EXPECT_TRUE(state.sidecarSubtitles().isEmpty());
    // The same file now comes in by way of the picker. It is selected and added to the player as
    // usual, and just the remembering is left out for a stream.
    pickedFile = QStringLiteral("/tmp/s.srt");
    state.pickSubtitleFile();
    settle();
    EXPECT_EQ(state.chosenSubtitleFile(), QStringLiteral("/tmp/s.srt"));
    EXPECT_EQ(externalTracks(), 1);
    EXPECT_EQ(rememberedSubtitle(address), std::nullopt);
}

TEST_F(SubtitleSheets, FourPlusPressesSetTheDelayToTwoSecondsAndMinusGoesBelowZero) {
    PlayerScreenState& state = open({videoWithTracks(QStringLiteral("/videos/a.mp4"), 1)});
    // Without a selected subtitle the sheet has no sync row to press.
    choose(QStringLiteral("1"));
    SubtitleSheetModel* sheet = openSubtitleSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->rowsShown());
    QSignalSpy redraws(sheet, &SubtitleSheetModel::changed);
    for (int i = 0; i < 4; ++i) {
        // Each press adds one step of half a second to the value so far, so four presses make 0.5,
        // 1.0, 1.5 and 2.0.
        sheet->adjustSubDelay(SubtitleSheetModel::kSyncStep);
    }
    settle();
    EXPECT_EQ(sheet->syncText(), QStringLiteral("Sync: 2.0s"));
    // The player gets two decimals while the row shows one. The two texts are formatted
    // separately, so a change to one does not carry over to the other.
    EXPECT_EQ(mpv(mpv_names::property::subDelay), QStringLiteral("2.00"));
    // One signal for each press, so the row is redrawn at each step and not just at the end.
    EXPECT_EQ(redraws.size(), 4);
    answer(QVariant());

    // The next item starts at 0 again; one minus from there.
    state.controls()->resetForNewMedia();
    sheet = openSubtitleSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->adjustSubDelay(-SubtitleSheetModel::kSyncStep);
    settle();
    // Half a second below zero shows that the reset worked: had the earlier 2.0 been kept, one
    // press down would give 1.50.
    EXPECT_EQ(mpv(mpv_names::property::subDelay), QStringLiteral("-0.50"));
    EXPECT_EQ(sheet->syncText(), QStringLiteral("Sync: -0.5s"));
    answer(QVariant());
}

TEST_F(SubtitleSheets, StyleRowsCycleStoreAndRestyleTheDrawnSubtitles) {
    PlayerScreenState& state = open({videoWithTracks(QStringLiteral("/videos/a.mp4"), 1)});
    choose(QStringLiteral("1"));
    // Set before the sheet opens. 52 is the last font size, so the next press has to wrap round to
    // 20.
    PlayerPrefs::subSize = 52;
    PlayerPrefs::subColor = 2;
    PlayerPrefs::subPos = 2;
    SubtitleSheetModel* sheet = openSubtitleSheet();
    ASSERT_NE(sheet, nullptr);
    // Created after the track choice and the preference values above, so it counts the six calls
    // below and nothing earlier.
    QSignalSpy restyled(state.subtitles(), &SubtitleOverlay::styleChanged);

    sheet->nextFontSize();
    sheet->nextColor();
    sheet->nextPosition();
    EXPECT_EQ(sheet->fontSizeText(), QStringLiteral("20"));
    EXPECT_EQ(sheet->color(), QColor(Qt::white));
    EXPECT_EQ(sheet->positionText(), QStringLiteral("Low"));
    sheet->setOutline(true);
    sheet->setBold(true);
    sheet->setBackground(false);
    settle();

    const SubtitleStyle& style = state.subtitles()->style();
    EXPECT_EQ(style.pixelSize, 20);
    EXPECT_EQ(style.color, QColor(Qt::white));
    EXPECT_EQ(style.bottomMargin, 24);
    EXPECT_TRUE(style.outline);
    EXPECT_EQ(style.weight, 700);
    EXPECT_FALSE(style.hasBackground);
    // Three cycled rows and three switches, with one signal for each. A setter that forgot to
    // announce its change would leave the drawn text in the old style.
    EXPECT_EQ(restyled.size(), 6);
    // Stored at once: a fresh read of the settings has them.
    PlayerPrefs::reset();
    testing_support::runTask(PlayerPrefs::load());
    EXPECT_TRUE(PlayerPrefs::subOutline);
    EXPECT_EQ(PlayerPrefs::subSize, 20.0);
    EXPECT_FALSE(PlayerPrefs::subBg);
    answer(QVariant());
}

TEST_F(SubtitleSheets, TheAudioSheetSwitchesTheTrackAndRemembersIt) {
    PlayerScreenState& state =
        open({videoWithTracks(QStringLiteral("/videos/a.mp4"), 0, {}, /*audio=*/2)});
    EXPECT_TRUE(state.controls()->hasAudioChoice());
    AudioTrackSheetModel* sheet = openAudioSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheetsShown.last(), QStringLiteral("AudioTrackSheet.qml"));
    EXPECT_EQ(labels(sheet->entries()),
              (QStringList{QStringLiteral("Track auto"), QStringLiteral("Track 1"),
                           QStringLiteral("Track 2")}));
    answer(QStringLiteral("2"));
    EXPECT_EQ(fake->state().track.audio, QStringLiteral("2"));
    // The audio track is stored beside the subtitle choice under the same video id, in a field of
    // its own.
    EXPECT_EQ(VideoMemoryStore::choicesFor(QStringLiteral("/videos/a.mp4")).audioTrack,
              QStringLiteral("2"));
}

// The number of audio tracks in the video and whether the controls should then offer the audio
// sheet.
struct AudioChoiceCase {
    const char* name;
    int tracks;
    bool choice;
};

class AudioChoice : public SubtitleSheets, public ::testing::WithParamInterface<AudioChoiceCase> {};

TEST_P(AudioChoice, IsOfferedOnceTheSheetWouldListTwoEntries) {
    PlayerScreenState& state =
        open({videoWithTracks(QStringLiteral("/videos/a.mp4"), 0, {}, GetParam().tracks)});
    EXPECT_EQ(state.controls()->hasAudioChoice(), GetParam().choice);
}

// A single track is already enough, because the automatic entry counts too: one track gives two
// rows, "Track auto" and "Track 1". Without tracks the automatic entry would stand alone and there
// is nothing to choose.
INSTANTIATE_TEST_SUITE_P(Tracks, AudioChoice,
                         ::testing::Values(AudioChoiceCase{"None", 0, false},
                                           AudioChoiceCase{"One", 1, true},
                                           AudioChoiceCase{"Two", 2, true}),
                         CaseName{});

// One flag stands for three results that must agree: the file is listed, it is the chosen one, and
// it is remembered for the video.
struct PickCase {
    const char* name;
    const char* path;
    bool added;
    const char* message;
};

class PickedFiles : public SubtitleSheets, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickedFiles, AreAddedWhenTheirExtensionIsASubtitles) {
    PlayerScreenState& state = open({video(QStringLiteral("/videos/a.mp4"))});
    QSignalSpy messages(&state, &PlayerScreenState::messageRequested);
    pickedFile = QString::fromUtf8(GetParam().path);
    // Takes the route of the sheet's own button: the sheet closes with an action value, and then
    // the picker opens.
    choose(QStringLiteral("action:pick"));
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(state.sidecarSubtitles().contains(*pickedFile), GetParam().added);
    EXPECT_EQ(state.chosenSubtitleFile().has_value(), GetParam().added);
    // Exactly one message in either case, so a rejected file is reported and an accepted one is
    // not announced twice.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), QString::fromUtf8(GetParam().message));
    EXPECT_EQ(rememberedSubtitle(QStringLiteral("/videos/a.mp4")).has_value(), GetParam().added);
}

// The extension is compared without regard to case (b.ASS), and it is taken from the file name
// alone. In "/subs.srt/readme" the dot is in the folder name, so the file has no extension and is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Paths, PickedFiles,
    ::testing::Values(PickCase{"Srt", "/subs/a.srt", true, "Subtitle added"},
                      PickCase{"UpperCaseAss", "/subs/b.ASS", true, "Subtitle added"},
                      PickCase{"Sub", "/subs/c.sub", true, "Subtitle added"},
                      PickCase{"Text", "/subs/notes.txt", false,
                               "That is not a subtitle file (.srt, .vtt, .ass)"},
                      PickCase{"DotInFolderOnly", "/subs.srt/readme", false,
                               "That is not a subtitle file (.srt, .vtt, .ass)"}),
    CaseName{});

TEST_F(SubtitleSheets, ACancelledPickerChangesNothing) {
    PlayerScreenState& state = open({video(QStringLiteral("/videos/a.mp4"))});
    QSignalSpy messages(&state, &PlayerScreenState::messageRequested);
    // No pickedFile is set, which makes the picker return without a file. It did open, so picks is
    // 1, but no message may follow: cancelling is not an error.
    state.pickSubtitleFile();
    settle();
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(messages.size(), 0);
    EXPECT_EQ(externalTracks(), 0);
}

TEST_F(SubtitleSheets, TheOnlineSearchLooksForTheCleanTitleAndAddsTheDownload) {
    // A typical release name. The dots become spaces, and everything after the year (resolution,
    // source, codec and group) has to go, since it would narrow the search.
    PlayerScreenState& state =
        open({video(QStringLiteral("/videos/The.Movie.2019.1080p.BluRay.x264-GRP.mkv"))});
    QSignalSpy messages(&state, &PlayerScreenState::messageRequested);
    // The scripted search result has to be set before the sheet is answered, because the choice
    // runs the search at once.
    foundSubtitle = QStringLiteral("/cache/subtitles/5-x.srt");
    choose(QStringLiteral("action:find"));
    EXPECT_EQ(searchQueries, QStringList{QStringLiteral("The Movie 2019")});
    EXPECT_EQ(state.chosenSubtitleFile(), foundSubtitle);
    // The download lies in a cache folder and not beside the video, yet it joins the listed files
    // so that the sheet can show and mark it.
    EXPECT_TRUE(state.sidecarSubtitles().contains(*foundSubtitle));
    EXPECT_EQ(externalTracks(), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("Subtitle added"));
}

TEST_F(SubtitleSheets, ASheetOpenWhenTheScreenClosesIsDismissedAndItsAnswerIgnored) {
    open({videoWithTracks(QStringLiteral("/videos/a.mp4"), 1)});
    SubtitleSheetModel* sheet = openSubtitleSheet();
    ASSERT_NE(sheet, nullptr);
    QSignalSpy dismissed(sheet, &SubtitleSheetModel::dismissRequested);
    // Closes the screen while the sheet's reply is still pending. The sheet is asked to go away
    // exactly once, and the test still holds its model.
    closeScreen();
    EXPECT_EQ(dismissed.size(), 1);
    // Late input on a sheet whose screen has gone. It must not reach the preferences, or a dying
    // sheet could change the style for the next video.
    sheet->adjustSubDelay(0.5);
    sheet->setOutline(true);
    EXPECT_FALSE(PlayerPrefs::subOutline);
    // Counted after the screen has closed, so the calls made by closing are included and any
    // difference comes from the late answer. Acting on "1" would select a track and add a call.
    const int before = static_cast<int>(fake->calls().size());
    answer(QStringLiteral("1"));
    EXPECT_EQ(fake->calls().size(), before);
}

TEST_F(SubtitleSheets, ARememberedFileComesBackWhenTheVideoIsOpenedAgain) {
    sidecarFiles = {QStringLiteral("/videos/a.srt")};
    open({video(QStringLiteral("/videos/a.mp4"))});
    choose(QStringLiteral("file:/videos/a.srt"));
    closeScreen();

    PlayerScreenState& again = open({video(QStringLiteral("/videos/a.mp4"))});
    // The remembered file is added after the video has been opened, so the test lets some time
    // pass before it looks.
    advance(100ms);
    EXPECT_EQ(again.chosenSubtitleFile(), QStringLiteral("/videos/a.srt"));
    EXPECT_EQ(again.sidecarSubtitles(), sidecarFiles);
    EXPECT_EQ(externalTracks(), 1);
    EXPECT_NE(fake->state().track.subtitle, QStringLiteral("no"));
}

// ---- subtitle files the player refuses ----

enum class AddedBy { Sheet, Picker, Search };

// The three ways a subtitle file can come in. Each has to end in the same state when the player
// refuses the file.
struct RefusedCase {
    const char* name;
    AddedBy by;
};

class RefusedFiles : public SubtitleSheets, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFiles, TurnSubtitlesOffAreNotChosenOrRememberedAndSaySo) {
    const QString good = QStringLiteral("/videos/a.srt");
    const QString bad = QStringLiteral("/videos/a.junk.srt");
    sidecarFiles = {good, bad};
    const QString id = QStringLiteral("/videos/a.mp4");
    PlayerScreenState& state = open({video(id)});
    // Just the second file is refused. The first one is chosen normally, so there is a shown and
    // remembered subtitle that the failure could wrongly leave on screen or overwrite.
    fake->refuseSubtitle(bad);
    choose(QStringLiteral("file:") + good);
    ASSERT_EQ(state.chosenSubtitleFile(), good);
    const QString goodTrack = fake->state().track.subtitle;
    ASSERT_NE(goodTrack, QStringLiteral("no"));

    // Created after the good file was chosen, so its messages are not counted and the refusal has
    // to account for the one message expected below.
    QSignalSpy messages(&state, &PlayerScreenState::messageRequested);
    switch (GetParam().by) {
    case AddedBy::Sheet:
        choose(QStringLiteral("file:") + bad);
        break;
    case AddedBy::Picker:
        pickedFile = bad;
        choose(QStringLiteral("action:pick"));
        break;
    case AddedBy::Search:
        foundSubtitle = bad;
        choose(QStringLiteral("action:find"));
        break;
    }
    settle();
    // The file shown before does not stay on screen under the refused one's name.
    EXPECT_EQ(fake->state().track.subtitle, QStringLiteral("no"));
    EXPECT_EQ(state.chosenSubtitleFile(), std::nullopt);
    // Screen and memory differ on purpose here: subtitles are off now, but the last file that
    // worked stays remembered. Neither the refused file nor "off" takes its place, since the user
    // chose neither successfully.
    EXPECT_EQ(rememberedSubtitle(id), VideoChoices::subtitleFile(good));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("Couldn't read that subtitle file"));
    SubtitleSheetModel* sheet = openSubtitleSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->markedValue(), QStringLiteral("no"));
    answer(QVariant());
}

INSTANTIATE_TEST_SUITE_P(Ways, RefusedFiles,
                         ::testing::Values(RefusedCase{"ChosenInTheSheet", AddedBy::Sheet},
                                           RefusedCase{"Picked", AddedBy::Picker},
                                           RefusedCase{"Downloaded", AddedBy::Search}),
                         CaseName{});

TEST_F(SubtitleSheets, ARememberedFileThePlayerRefusesIsForgotten) {
    const QString id = QStringLiteral("/videos/a.mp4");
    const QString bad = QStringLiteral("/videos/a.srt");
    // Written straight to the store, as if an earlier viewing had left it. The file is therefore
    // tried on opening, without any choice in the sheet.
    testing_support::runTask(VideoMemoryStore::setSubtitle(id, VideoChoices::subtitleFile(bad)));
    fake->refuseSubtitle(bad);
    QList<QString> messages;
    // Made and started in two steps so that the listener is connected before anything runs; a
    // message sent while the video opens would be missed otherwise.
    PlayerScreenState& state = make({video(id)});
    QObject::connect(&state, &PlayerScreenState::messageRequested,
                     [&messages](const QString& text) { messages.append(text); });
    state.start();
    settle();
    advance(100ms);
    EXPECT_EQ(state.chosenSubtitleFile(), std::nullopt);
    EXPECT_EQ(fake->state().track.subtitle, QStringLiteral("no"));
    // Unlike in the test above, the refused file is the remembered one itself. It is cleared, so
    // the next opening does not fail on it again.
    EXPECT_EQ(rememberedSubtitle(id), std::nullopt);
    EXPECT_EQ(messages, QList<QString>{QStringLiteral("Couldn't read that subtitle file")});
}

TEST_F(SubtitleSheets, AChoiceMadeWhileAFileIsBeingAddedWins) {
    const QString id = QStringLiteral("/videos/a.mp4");
    PlayerScreenState& state = open({video(id)});
    // No settle() between the two calls, so the second arrives while the first is still waiting
    // for the player. When the file's reply comes in late, it must not bring the file back as
    // chosen, remembered or selected.
    state.selectSubtitle(QStringLiteral("/videos/a.srt"));
    state.selectSubtitle(std::nullopt);
    settle();
    EXPECT_EQ(state.chosenSubtitleFile(), std::nullopt);
    EXPECT_EQ(rememberedSubtitle(id), VideoChoices::subtitlesOff());
    EXPECT_EQ(fake->state().track.subtitle, QStringLiteral("no"));
}

TEST_F(SubtitleSheets, ThePickerOpensInTheFolderOfTheVideo) {
    // An empty folder means that the picker gets no starting place, as for a stream, which has no
    // folder on this machine.
    struct Row {
        PlayItem item;
        std::optional<QString> folder;
    };
    const QList<Row> rows{
        {video(QStringLiteral("/videos/films/a.mp4")), QStringLiteral("/videos/films")},
        {openedFile(QStringLiteral("/home/u/Downloads/b c.mkv")),
         QStringLiteral("/home/u/Downloads")},
        {stream(QStringLiteral("https://example.com/live.m3u8")), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item.id().toStdString());
        // The list collects the folders of all openings, so it is emptied for each row to compare
        // a single one. SCOPED_TRACE names the item if a row fails.
        pickerFolders.clear();
        PlayerScreenState& state = open({row.item});
        state.pickSubtitleFile();
        settle();
        EXPECT_EQ(pickerFolders, QList<std::optional<QString>>{row.folder});
        closeScreen();
    }
}

// ---- the drawn subtitles ----

TEST_F(SubtitleSheets, TheScreenDrawsTheTextAndLibmpvOnlyBitmapTracks) {
    // Track "1" is text and track "2" is pictures, matching the order of the codecs.
    PlayerScreenState& state =
        open({videoWithTracks(QStringLiteral("/videos/a.mkv"), 2,
                              {QStringLiteral("subrip"), QStringLiteral("hdmv_pgs_subtitle")})});
    // libmpv's own drawing is off from the start; otherwise text would appear twice, once from the
    // player and once from the screen.
    EXPECT_EQ(mpv(mpv_names::property::subVisibility), QStringLiteral("no"));
    QSignalSpy text(state.subtitles(), &SubtitleOverlay::textChanged);
    fake->reportSubtitleText(QStringLiteral("Hello\nthere"));
    EXPECT_EQ(state.subtitles()->text(), QStringLiteral("Hello\nthere"));
    EXPECT_TRUE(state.subtitles()->shown());
    EXPECT_EQ(text.size(), 1);

    choose(QStringLiteral("2"));
    EXPECT_TRUE(state.subtitles()->drawnByPlayer());
    EXPECT_EQ(mpv(mpv_names::property::subVisibility), QStringLiteral("yes"));
    // Going back matters as much as going there: if visibility stayed on after the bitmap track,
    // libmpv would draw the text track as well.
    choose(QStringLiteral("1"));
    EXPECT_FALSE(state.subtitles()->drawnByPlayer());
    EXPECT_EQ(mpv(mpv_names::property::subVisibility), QStringLiteral("no"));
}

// The codec name as the player reports it, and whether libmpv is expected to draw a track of that
// kind.
struct DrawnCase {
    const char* name;
    const char* codec;
    bool byPlayer;
};

class DrawnBy : public SubtitleSheets, public ::testing::WithParamInterface<DrawnCase> {};

// Styled tracks keep their own look: libmpv draws them, and the screen draws no text over them.
TEST_P(DrawnBy, TheTrackCodecDecidesWhoDrawsAndTheUsersStyleOnlyReachesPlainText) {
    PlayerScreenState& state = open({videoWithTracks(QStringLiteral("/videos/a.mkv"), 1,
                                                     {QString::fromLatin1(GetParam().codec)})});
    choose(QStringLiteral("1"));
    // The text is reported for each codec, styled ones included. For those the overlay has to hold
    // it back: text() is empty and shown() is false while libmpv draws.
    fake->reportSubtitleText(QStringLiteral("Hello"));
    EXPECT_EQ(state.subtitles()->drawnByPlayer(), GetParam().byPlayer);
    EXPECT_EQ(mpv(mpv_names::property::subVisibility),
              GetParam().byPlayer ? QStringLiteral("yes") : QStringLiteral("no"));
    EXPECT_EQ(state.subtitles()->shown(), !GetParam().byPlayer);
    EXPECT_EQ(state.subtitles()->text(), GetParam().byPlayer ? QString() : QStringLiteral("Hello"));

    // Off again: the screen's own drawing is back, with the text libmpv reports.
    QSignalSpy text(state.subtitles(), &SubtitleOverlay::textChanged);
    // The text is not reported a second time, so the overlay must have kept "Hello" while libmpv
    // was drawing.
    choose(QStringLiteral("no"));
    EXPECT_FALSE(state.subtitles()->drawnByPlayer());
    EXPECT_EQ(mpv(mpv_names::property::subVisibility), QStringLiteral("no"));
    EXPECT_EQ(state.subtitles()->text(), QStringLiteral("Hello"));
    // For a styled track the visible text goes from empty to "Hello", which is one change. For
    // plain text it was "Hello" before, so a signal would announce a change that did not happen.
    EXPECT_EQ(text.size(), GetParam().byPlayer ? 1 : 0);
}

// "ass" and "ssa" carry text like the first two, but with styling of their own, so they are on
// libmpv's side together with the picture format.
INSTANTIATE_TEST_SUITE_P(Codecs, DrawnBy,
                         ::testing::Values(DrawnCase{"SubRip", "subrip", false},
                                           DrawnCase{"WebVtt", "webvtt", false},
                                           DrawnCase{"Ass", "ass", true},
                                           DrawnCase{"Ssa", "ssa", true},
                                           DrawnCase{"Pgs", "hdmv_pgs_subtitle", true}),
                         CaseName{});

TEST_F(SubtitleSheets, APickedAssFileIsDrawnByLibmpv) {
    PlayerScreenState& state = open({video(QStringLiteral("/videos/a.mp4"))});
    // The upper-case extension must not make this pass for plain text. No codec is scripted for
    // the file, and libmpv still has to be the one that draws it.
    pickedFile = QStringLiteral("/subs/styled.ASS");
    choose(QStringLiteral("action:pick"));
    EXPECT_EQ(state.chosenSubtitleFile(), pickedFile);
    EXPECT_TRUE(state.subtitles()->drawnByPlayer());
    EXPECT_EQ(mpv(mpv_names::property::subVisibility), QStringLiteral("yes"));
}

} // namespace
} // namespace player_test
