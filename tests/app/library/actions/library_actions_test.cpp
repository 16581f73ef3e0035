// The video actions where no dialog opens: by platform level (read from the phone's device
// channel, 0 when nobody answers, as on this build), the file operations' refusal, the system's
// own delete confirmation and the media-management offer's early answers; the text prompt's
// checks; and sharing through the clipboard.

#include "tests/app/library/library_test_fixture.h"

#include "app/account/settings_service.h"
#include "app/library/actions/delete_actions.h"
#include "app/library/actions/file_actions.h"
#include "app/library/actions/text_prompt.h"
#include "app/library/actions/video_actions.h"
#include "app/look/snackbars.h"
#include "app/platform/file_clipboard.h"
#include "app/platform/phone_channel_names.h"

#include "support/case_name.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using engine::EncodableList;
using engine::EncodableValue;
using library_test::LibraryTest;
namespace pc = phone_channels;

namespace {

// The tests compare this text exactly, so a change of wording in the app needs the same change
// here.
const QString kNeedsAndroid10 = QStringLiteral("This needs Android 10 or newer");

// Common ground for the action tests: a known last message, a way to set the device channel's
// answers, and an object that plays the screen.
class ActionsTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // A marker message: an action that stays silent leaves "before" as the last one, so
        // silence can be checked as well as speech.
        Snackbars::instance().show(QStringLiteral("before"));
    }
    // Sets the two facts the delete and media-management actions depend on, the platform level and
    // whether the right to manage media is held. A test that never calls this runs at level 0.
    void answerLevel(int level, bool canManage) {
        answerValue(pc::device, pc::sdkIntMethod, std::int64_t{level});
        answerValue(pc::device, pc::canManageMediaMethod, canManage);
    }
    QString lastMessage() const { return Snackbars::instance().last(); }

    // Actions take their screen as a plain QObject, so no window is needed. Tests of a vanished
    // screen make their own object, which they can delete early.
    QObject screen;
};

// No level is answered here, so it counts as 0, below the 29 of Android 10, and the four actions
// must refuse with the same message.
TEST_F(ActionsTest, BelowAndroid10MovingCopyingRenamingAndNewFoldersSaySoAndDoNothing) {
    EXPECT_FALSE(run(moveOrCopyVideos(&screen, {QStringLiteral("1")}, true)));
    EXPECT_EQ(lastMessage(), kNeedsAndroid10);
    // The marker is put back before the next action; otherwise the message left by the previous
    // one would satisfy the next check.
    Snackbars::instance().show(QStringLiteral("before"));
    EXPECT_FALSE(run(moveOrCopyVideos(&screen, {QStringLiteral("1")}, false)));
    EXPECT_EQ(lastMessage(), kNeedsAndroid10);
    Snackbars::instance().show(QStringLiteral("before"));
    EXPECT_FALSE(run(renameVideo(&screen, library_test::stubAsset(QStringLiteral("clip.mp4")))));
    EXPECT_EQ(lastMessage(), kNeedsAndroid10);
    Snackbars::instance().show(QStringLiteral("before"));
    EXPECT_FALSE(run(promptNewFolder(&screen)));
    EXPECT_EQ(lastMessage(), kNeedsAndroid10);
    // Nothing was asked of the files channel.
    for (const auto& call : calls()) {
        // Only the files channel is ruled out, because the question for the platform level may
        // itself go through a channel.
        EXPECT_NE(call.channel, pc::files) << call.method.toStdString();
    }
}

// Both cases would meet the Android 10 refusal at level 0, so the untouched marker shows that an
// empty list and a lost screen are noticed without that message appearing.
TEST_F(ActionsTest, NothingToMoveOrAGoneScreenSaysNothing) {
    EXPECT_FALSE(run(moveOrCopyVideos(&screen, {}, true)));
    auto gone = std::make_unique<QObject>();
    // The action starts while the screen exists, and the screen is deleted before the task is run
    // to its end. The action therefore has to look at the screen again after waiting, not just on
    // entry.
    auto renaming = renameVideo(gone.get(), library_test::stubAsset(QStringLiteral("a.mp4")));
    gone.reset();
    EXPECT_FALSE(run(std::move(renaming)));
    EXPECT_EQ(lastMessage(), QStringLiteral("before"));
}

struct LevelCase {
    const char* name;
    int level;
    bool canManage;
    bool systemConfirms;
};

// The parameter comes in through WithParamInterface because TestWithParam would add a second
// ::testing::Test base beside the one from the fixture.
class SystemConfirmation : public ActionsTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(SystemConfirmation, FromAndroid11WithoutTheRight) {
    answerLevel(GetParam().level, GetParam().canManage);
    EXPECT_EQ(run(systemConfirmsDelete()), GetParam().systemConfirms);
}

// Levels 29 and 30 lie on the two sides of the boundary. At 30 the right alone turns the answer
// from true to false, and 31 shows that the rule holds above the boundary too.
INSTANTIATE_TEST_SUITE_P(Levels, SystemConfirmation,
                         ::testing::Values(LevelCase{"Android10", 29, false, false},
                                           LevelCase{"Android11", 30, false, true},
                                           LevelCase{"Android11WithTheRight", 30, true, false},
                                           LevelCase{"Android12", 31, false, true}),
                         testing_support::CaseName{});

TEST_F(ActionsTest, TheDesktopNeverHasTheSystemConfirm) {
    EXPECT_FALSE(run(systemConfirmsDelete()));
}

// True means the caller may go on. The steps build on each other: the first two must leave the
// offer unmarked, or the third would not show that the mark is what ends it early.
TEST_F(ActionsTest, TheMediaManagementOfferGoesOnWithoutAskingWhereItNeedNot) {
    answerLevel(30, false);
    EXPECT_TRUE(run(offerManageMedia(&screen))) << "below Android 12";
    answerLevel(31, true);
    EXPECT_TRUE(run(offerManageMedia(&screen))) << "the right is held";
    EXPECT_FALSE(SettingsService::manageMediaOffered());

    answerLevel(31, false);
    // Level 31 without the right is the state in which the offer would be made, so only this mark
    // lets the call finish early.
    run(SettingsService::setManageMediaOffered());
    EXPECT_TRUE(run(offerManageMedia(&screen))) << "offered before";
}

// The offer is due here, at level 31 without the right and unmarked. Losing the screen still lets
// the caller go on, but the mark stays unset, so the offer is not used up unseen.
TEST_F(ActionsTest, TheMediaManagementOfferIsNotMarkedForAGoneScreen) {
    answerLevel(31, false);
    auto gone = std::make_unique<QObject>();
    auto offering = offerManageMedia(gone.get());
    gone.reset();
    EXPECT_TRUE(run(std::move(offering)));
    EXPECT_FALSE(SettingsService::manageMediaOffered());
}

TEST_F(ActionsTest, NoIdsDeleteNothing) {
    EXPECT_TRUE(run(confirmAndDeleteVideos(&screen, {})).isEmpty());
    // Not even the platform level is asked for, so the empty list is caught before any channel
    // call.
    EXPECT_TRUE(calls().empty());
}

// The channel's answer, the ids the action should return for it, and whether the partial-deletion
// message should appear. Two ids are requested in each case.
struct SystemDeleteCase {
    const char* name;
    EncodableList trashed;
    QStringList deleted;
    bool couldNotDeleteAll;
};

class DeleteAskedBySystem : public ActionsTest,
                            public ::testing::WithParamInterface<SystemDeleteCase> {};

// On Android 11 without the right the system asks; the app shows no question of its own.
TEST_P(DeleteAskedBySystem, ReportsOnlyAPartialDeletion) {
    usePhoneRoad();
    // The same state as the Android11 case above, where the system's confirmation applies.
    answerLevel(30, false);
    answerValue(pc::files, pc::setTrashedMethod, GetParam().trashed);
    const QStringList deleted =
        run(confirmAndDeleteVideos(&screen, {QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(deleted, GetParam().deleted);
    // One comparison serves both outcomes: the message must be the last one when the case expects
    // it, and must not be otherwise.
    EXPECT_EQ(lastMessage() == QStringLiteral("Couldn't delete all of them"),
              GetParam().couldNotDeleteAll);
}

// An empty answer counts as the user's refusal and brings no message. With two ids requested, one
// returned is partial and is reported; two returned is complete and silent.
INSTANTIATE_TEST_SUITE_P(
    Answers, DeleteAskedBySystem,
    ::testing::Values(SystemDeleteCase{"RefusedInTheSystemsDialog", EncodableList{}, {}, false},
                      SystemDeleteCase{"OneOfTwo",
                                       EncodableList{QStringLiteral("1")},
                                       {QStringLiteral("1")},
                                       true},
                      SystemDeleteCase{"Both",
                                       EncodableList{QStringLiteral("1"), QStringLiteral("2")},
                                       {QStringLiteral("1"), QStringLiteral("2")},
                                       false}),
    testing_support::CaseName{});

// ---- the text prompt ----

TEST(TextPromptCheck, TrimsBlanksAndTheByteOrderMarkAndKeepsTheErrorUntilTheTextPasses) {
    // The prompt is built and driven directly, without a dialog. Its check returns an error text
    // to refuse the input, or nullopt to accept it.
    TextPrompt prompt(
        QStringLiteral("Save"), QStringLiteral("clip"), QStringLiteral("Rename"),
        [](const QString& text) -> std::optional<QString> {
            // The check sees the text after trimming, so input made of blanks alone arrives here
            // as empty.
            if (text.isEmpty()) {
                return QStringLiteral("Enter a name");
            }
            return std::nullopt;
        },
        PromptOptions{});
    QSignalSpy accepted(&prompt, &TextPrompt::accepted);
    // A byte order mark, a space, a tab and a no-break space. Qt does not count the byte order
    // mark as white space, so ordinary trimming would leave it in place.
    prompt.submit(QString::fromUtf8("\xEF\xBB\xBF \t\u00A0"));
    EXPECT_EQ(prompt.errorText(), QStringLiteral("Enter a name"));
    EXPECT_EQ(accepted.count(), 0);
    prompt.submit(QString::fromUtf8("\xEF\xBB\xBF  holiday \n"));
    // A count of one also shows that the refused submission emitted nothing. The assertion stops
    // the test before first() could read an empty list.
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_EQ(accepted.first().first().toString(), QStringLiteral("holiday"));
}

// ---- sharing ----

TEST(FileClipboardForm, ListsTheFilesAsUrlsInOrderAndInTheFileManagersForm) {
    // The names are given out of alphabetical order to show that the order is kept, and hold a
    // space and a "#", which must be escaped in a URL.
    const auto data =
        FileClipboard::mimeDataFor({QStringLiteral("/v/b clip.mkv"), QStringLiteral("/v/a#1.mp4")});
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/v/b clip.mkv")),
                                         QUrl::fromLocalFile(QStringLiteral("/v/a#1.mp4"))}));
    // The word "copy" comes first, then one encoded URL per line with no line break at the end. An
    // unescaped "#" would begin a fragment and cut the path short.
    EXPECT_EQ(data->data(FileClipboard::kCopiedFilesType),
              QByteArray("copy\nfile:///v/b%20clip.mkv\nfile:///v/a%231.mp4"));
}

// A video whose file is gone.
class FilelessAsset final : public MediaAsset {
public:
    QCoro::Task<std::optional<QString>> file() const override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> mediaUrl() const override { co_return std::nullopt; }
};

TEST_F(ActionsTest, SharingPutsTheFilesThatExistOnTheClipboardAndSaysSo) {
    // The clipboard belongs to the whole process, so it gets known contents before checking that
    // sharing leaves it alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    run(shareVideos({std::make_shared<FilelessAsset>()}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    EXPECT_EQ(lastMessage(), QStringLiteral("before"));

    // The missing file sits between two present ones: it is skipped, and the others keep their
    // given order, 2 before 1.
    run(shareVideos({library_test::stubAsset(QStringLiteral("/v/2.mkv")),
                     std::make_shared<FilelessAsset>(),
                     library_test::stubAsset(QStringLiteral("/v/1.mkv"))}));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls(),
              (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/v/2.mkv")),
                           QUrl::fromLocalFile(QStringLiteral("/v/1.mkv"))}));
    EXPECT_EQ(lastMessage(), QStringLiteral("Copied to the clipboard — paste the files where you "
                                            "want to share them"));
}

} // namespace
