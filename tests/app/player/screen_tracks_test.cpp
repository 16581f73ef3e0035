// The screen's subtitles and tracks alone: the picker and the search open only while the screen
// is open and the item takes subtitles, the picker in the folder of the item's file, with the
// keys back once each ends; embedded and audio-track choices are remembered for a library video
// only; the controls' sheet requests open the track sheets; after the close nothing is added,
// selected or opened any more.

#include "app/library/stores/video_memory_store.h"
#include "app/library/video_choices.h"
#include "app/player/player_controls_state.h"
#include "app/player/player_screen_services.h"
#include "app/player/screen_dialogs.h"
#include "app/player/screen_tracks.h"
#include "app/player/subtitle_overlay.h"
#include "app/player/track_sheets.h"

#include "support/case_name.h"
#include "support/fake_media_player.h"
#include "support/gate.h"
#include "support/temporary_preferences.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>

namespace {

using testing_support::FakeMediaPlayer;

// Builds ScreenTracks on a fake player, real controls and a real ScreenDialogs, with the picker,
// the online search and the sheets replaced by services that record the request and then wait at a
// gate. While a gate is shut the dialogs count as open, and opening it lets them all end together.
// Choices go through the real VideoMemoryStore, so tests can read back what was remembered.
class ScreenTracksTest : public ::testing::Test {
protected:
    ScreenTracksTest() {
        services = PlayerScreenServices::withStandIns({});
        services.pickFile =
            [this](std::optional<QString> folder) -> QCoro::Task<std::optional<QString>> {
            // Recorded before the wait, so a test can check the folder while the picker is still
            // open.
            pickerFolders.append(folder);
            co_await dialogGate.wait();
            // A copy: GCC 12 moves a member named in co_return.
            const std::optional<QString> answer = pickedFile;
            co_return answer;
        };
        services.findSubtitles = [this](QString query) -> QCoro::Task<std::optional<QString>> {
            queries.append(query);
            co_await dialogGate.wait();
            co_return std::optional<QString>();
        };
        services.showSheet = [this](QUrl content, QVariantMap,
                                    GlassSheetOptions) -> QCoro::Task<QVariant> {
            sheetsShown.append(content.fileName());
            co_await sheetGate.wait();
            co_return QVariant();
        };
    }

    // The hooks read the fixture's fields at each call, so a test can take away the key or the
    // file after the object is made.
    std::unique_ptr<ScreenTracks> make() {
        return std::make_unique<ScreenTracks>(player, controls, services, dialogs,
                                              ScreenTracks::Hooks{
                                                  .recentKey = [this] { return recentKey; },
                                                  .localFile = [this] { return localFile; },
                                                  .title = [] { return QStringLiteral("Film"); },
                                                  .canAddSubtitles = [this] { return canAdd; },
                                                  .reclaimKeys = [this] { ++reclaims; },
                                              });
    }

    // The picks, searches and sheets are started without a task to await, so this turns the event
    // loop to let them run on after a gate opens.
    static void settle() {
        for (int i = 0; i < 40; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    testing_support::TemporaryPreferences prefs;
    FakeMediaPlayer player;
    // Built from the player, so the player has to be declared above it.
    PlayerControlsState controls{player, nullptr};
    PlayerScreenServices services;
    int reclaims = 0;
    // Adds to the same counter as the reclaimKeys hook, so reclaims covers dialogs and sheets
    // alike.
    ScreenDialogs dialogs{[this] { ++reclaims; }};
    testing_support::Gate dialogGate;
    testing_support::Gate sheetGate;
    // The same path as localFile but a separate field: the key decides what is remembered, the
    // file decides where the picker opens, and a test can clear one alone.
    std::optional<QString> recentKey = QStringLiteral("/videos/a.mp4");
    std::optional<QString> localFile = QStringLiteral("/videos/a.mp4");
    bool canAdd = true;
    std::optional<QString> pickedFile = QStringLiteral("/subs/a.en.srt");
    QList<std::optional<QString>> pickerFolders;
    QStringList queries;
    QStringList sheetsShown;
};

struct DialogCase {
    const char* name;
    bool started;
    bool closed;
    bool canAdd;
    bool opens;
};

class ScreenTracksDialogs : public ScreenTracksTest,
                            public ::testing::WithParamInterface<DialogCase> {};

// Asks for both dialogs in each state and counts them while the gate is still shut, then opens it
// to see that none stays counted.
TEST_P(ScreenTracksDialogs, OpenOnlyWhileTheScreenIsOpenAndTheItemTakesSubtitles) {
    const DialogCase& c = GetParam();
    canAdd = c.canAdd;
    std::unique_ptr<ScreenTracks> tracks = make();
    // Starting and closing are separate steps, so a screen not opened yet and one already closed
    // are both tried.
    if (c.started) {
        tracks->start();
    }
    if (c.closed) {
        tracks->close();
    }
    tracks->pickFile();
    tracks->findOnline();
    EXPECT_EQ(pickerFolders.size(), c.opens ? 1 : 0);
    EXPECT_EQ(queries, c.opens ? QStringList{u"Film"_qs} : QStringList{});
    // One picker and one search are open together, hence 2.
    EXPECT_EQ(dialogs.openCount(), c.opens ? 2 : 0);
    dialogGate.open();
    settle();
    EXPECT_EQ(dialogs.openCount(), 0);
}

// After the name come started, closed, canAdd and the expected result. Each refused row differs
// from the first in just one condition, so it shows that this condition alone is enough to refuse.
const DialogCase kDialogCases[] = {
    {"OpenVideo", true, false, true, true},
    {"NotOpenedYet", false, false, true, false},
    {"Closed", true, true, true, false},
    {"AudioItem", true, false, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScreenTracksDialogs, ::testing::ValuesIn(kDialogCases),
                         testing_support::CaseName{});

TEST_F(ScreenTracksTest, ThePickerOpensInTheVideosFolderAndItsFileIsAddedChosenAndTheKeysBack) {
    std::unique_ptr<ScreenTracks> tracks = make();
    tracks->start();
    // The item brings no subtitle files of its own, so the list at the end holds only what was
    // picked.
    tracks->itemReady({});
    tracks->pickFile();
    // Without a local file there is no folder to suggest, so the second picker gets nullopt where
    // the first got "/videos" from "/videos/a.mp4".
    localFile.reset();
    tracks->pickFile();
    EXPECT_EQ(pickerFolders, (QList<std::optional<QString>>{u"/videos"_qs, std::nullopt}));
    dialogGate.open();
    settle();
    // Both pickers answer with the same path, yet it is listed once: adding a file again makes no
    // second entry.
    EXPECT_EQ(tracks->files(), QStringList{*pickedFile});
    EXPECT_EQ(tracks->chosenFile(), pickedFile);
    EXPECT_EQ(reclaims, 2) << "the keys come back after each dialog";
}

TEST_F(ScreenTracksTest, EmbeddedAndAudioChoicesAreRememberedForALibraryVideoOnly) {
    std::unique_ptr<ScreenTracks> tracks = make();
    tracks->start();
    // Chosen but not remembered, so there is a chosen file for the embedded track to replace.
    tracks->add(u"/subs/a.srt"_qs, /*remember=*/false);
    settle();
    ASSERT_EQ(tracks->chosenFile(), u"/subs/a.srt"_qs);
    QSignalSpy changed(tracks.get(), &ScreenTracks::changed);
    tracks->embeddedSubtitleChosen(u"2"_qs);
    tracks->audioTrackChosen(u"3"_qs);
    settle();
    EXPECT_EQ(tracks->chosenFile(), std::nullopt) << "an embedded track puts the file aside";
    EXPECT_GE(changed.count(), 1);
    // Both choices sit in one record for the key, so storing the audio track must keep the
    // subtitle stored just before it.
    const VideoChoices remembered = VideoMemoryStore::choicesFor(*recentKey);
    EXPECT_EQ(remembered.subtitle, VideoChoices::embeddedSubtitle(u"2"_qs));
    EXPECT_EQ(remembered.audioTrack, u"3"_qs);

    // A stream or an opened file has no key: nothing is remembered for it.
    const QString other = *recentKey;
    recentKey.reset();
    tracks->embeddedSubtitleChosen(u"5"_qs);
    tracks->audioTrackChosen(u"6"_qs);
    settle();
    // Read under the old key: it still holds tracks 2 and 3, so the later choices of 5 and 6 were
    // not written to the last known video.
    EXPECT_EQ(VideoMemoryStore::choicesFor(other).subtitle,
              VideoChoices::embeddedSubtitle(u"2"_qs));
    EXPECT_EQ(VideoMemoryStore::choicesFor(other).audioTrack, u"3"_qs);
}

TEST_F(ScreenTracksTest, TheControlsSheetRequestsOpenTheTrackSheetsCountedUntilTheyClose) {
    std::unique_ptr<ScreenTracks> tracks = make();
    tracks->start();
    // Sent by the controls and not called on ScreenTracks, so this also checks that the two are
    // connected.
    Q_EMIT controls.subtitleSheetRequested();
    Q_EMIT controls.audioTrackSheetRequested();
    settle();
    EXPECT_EQ(sheetsShown.size(), 2);
    // Both sheets wait at the same gate, so the second opens while the first is still counted.
    EXPECT_EQ(tracks->openSheets(), 2);
    sheetGate.open();
    settle();
    EXPECT_EQ(tracks->openSheets(), 0);
    EXPECT_EQ(reclaims, 2) << "each closed sheet gives the keys back";
}

TEST_F(ScreenTracksTest, AfterTheCloseNothingIsAddedSelectedOrRestored) {
    std::unique_ptr<ScreenTracks> tracks = make();
    tracks->start();
    // Lists a file without choosing it, so the checks below start from one file and no choice.
    tracks->itemReady(QStringList{u"/videos/a.en.srt"_qs});
    tracks->close();
    tracks->add(u"/subs/b.srt"_qs, true);
    // This file is in the list, so it is the close that stops select and restore, not an unknown
    // path.
    tracks->select(u"/videos/a.en.srt"_qs, true);
    tracks->restore(u"/videos/a.en.srt"_qs);
    settle();
    EXPECT_EQ(tracks->files(), QStringList{u"/videos/a.en.srt"_qs});
    EXPECT_EQ(tracks->chosenFile(), std::nullopt);
    EXPECT_FALSE(player.calls().contains(u"addSubtitle"_qs));
    // Both add and select asked to be remembered, so an empty record shows that the close also
    // stops the storing.
    EXPECT_EQ(VideoMemoryStore::choicesFor(*recentKey).subtitle, std::nullopt);
}

} // namespace
