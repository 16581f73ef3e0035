// The English catalogue: every parameterised text against the wording it must have.
#include "app/l10n/app_strings.h"
#include "app/l10n/app_strings_delegate.h"
#include "app/l10n/app_strings_en.h"

#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Links the statically built QML module into the test and registers it, so that the import of
// Vexalune further down can be resolved. It stays at global scope because the macro declares the
// plugin's registration function, and inside the unnamed namespace that would be a different
// function.
Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

using namespace Qt::Literals::StringLiterals;

// The text is held as a callable and not as a finished string, so the catalogue is asked inside
// the running test and not while the table is being built.
struct TextCase {
    const char* name;
    std::function<QString(const AppStrings&)> text;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. Without it a failing case would be listed as the raw bytes of its members.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class EnglishText : public ::testing::TestWithParam<TextCase> {};

// Both sides are converted to UTF-8 strings before the comparison, so a mismatch is printed as
// readable text. The match is exact: a missing blank or another kind of dash fails.
TEST_P(EnglishText, ReadsExactlyAsWorded) {
    const TextCase& c = GetParam();
    EXPECT_EQ(c.text(AppStringsEn::instance()).toStdString(), c.expected.toStdString());
}

// The expected texts are spelled out from the wording with escapes for the three special
// characters, so a look-alike character in the catalogue fails.
const QString ellipsis = QStringLiteral("\u2026");
// Rows of valueTexts are built from these constants during start-up, so they must stay above the
// table: such objects within one source file are initialised in the order of their definitions.
const QString bullet = QStringLiteral("\u2022");
const QString dash = QStringLiteral("\u2014");

// Pastes the call behind "s." in a lambda without captures, so songCount(2) in a row becomes
// s.songCount(2). Commas inside the parentheses of the call are fine, but a comma outside them
// would start the next macro argument. The label becomes part of a test name, so it may hold only
// letters, digits and underscores.
#define TEXT(label, call, expected)                                                                \
    TextCase {                                                                                     \
        label, [](const AppStrings& s) { return s.call; }, expected                                \
    }

// The suffix of a label tells which form a row pins: songCount(0) takes the plural, queuedNext(1)
// and timesPlayed(1) have a text without a number, and addSelected(0) leaves the number out.
// Argument order differs between texts. copiedPartial(5, 3, ...) takes the total first and reads
// "Copied 3 of 5", while albumTagsSaved(3, 7) takes the saved count first and reads "3 of 7".
// Equal counts there, 0 and 0 included, give the short "Tags saved". videoCount(std::nullopt) puts
// an ellipsis where the number would be.
const TextCase valueTexts[] = {
    TEXT("accountResetSent", accountResetSent(u"a@b.example"_s),
         u"Password reset link sent to a@b.example"_s),
    TEXT("accountVerificationSent", accountVerificationSent(u"a@b.example"_s),
         u"Verification link sent to a@b.example"_s),
    TEXT("addBookmarkAt", addBookmarkAt(u"1:02:03"_s), u"Add bookmark at 1:02:03"_s),
    TEXT("addedToPlaylist_one", addedToPlaylist(1, u"Road trip"_s), u"Added 1 to \"Road trip\""_s),
    TEXT("addedToPlaylist_many", addedToPlaylist(12, u"Road trip"_s),
         u"Added 12 to \"Road trip\""_s),
    TEXT("addedToQueue_zero", addedToQueue(0), u"0 songs added to the queue"_s),
    TEXT("addedToQueue_one", addedToQueue(1), u"Added to the queue"_s),
    TEXT("addedToQueue_two", addedToQueue(2), u"2 songs added to the queue"_s),
    TEXT("addSelected_zero", addSelected(0), u"Add"_s),
    TEXT("addSelected_one", addSelected(1), u"Add (1)"_s),
    TEXT("addSelected_two", addSelected(2), u"Add (2)"_s),
    TEXT("albumTagsHint_zero", albumTagsHint(0), u"Applies to the 0 MP3 songs of this album"_s),
    TEXT("albumTagsHint_one", albumTagsHint(1), u"Applies to the 1 MP3 song of this album"_s),
    TEXT("albumTagsHint_two", albumTagsHint(2), u"Applies to the 2 MP3 songs of this album"_s),
    TEXT("albumTagsSaved_all", albumTagsSaved(4, 4), u"Tags saved"_s),
    TEXT("albumTagsSaved_noneOfNone", albumTagsSaved(0, 0), u"Tags saved"_s),
    TEXT("albumTagsSaved_some", albumTagsSaved(3, 7), u"Tags saved for 3 of 7 songs"_s),
    TEXT("audioDelay", audioDelay(u"-0.1"_s), u"Audio delay: -0.1s"_s),
    TEXT("audioFilesHidden_zero", audioFilesHidden(0),
         u"0 short clips and recordings are hidden"_s),
    TEXT("audioFilesHidden_one", audioFilesHidden(1), u"1 short clip or recording is hidden"_s),
    TEXT("audioFilesHidden_two", audioFilesHidden(2), u"2 short clips and recordings are hidden"_s),
    TEXT("backupMissing_one", backupMissing(1), u"1 videos are not on this device"_s),
    TEXT("backupMissing_many", backupMissing(30), u"30 videos are not on this device"_s),
    TEXT("backupRestored", backupRestored(5, 2), u"Restored 5 favorites and 2 playlists"_s),
    TEXT("castingTo", castingTo(u"Living room TV"_s), u"Casting to Living room TV"_s),
    TEXT("channelCount_zero", channelCount(0), u"0 channels"_s),
    TEXT("channelCount_one", channelCount(1), u"1 channel"_s),
    TEXT("channelCount_two", channelCount(2), u"2 channels"_s),
    TEXT("cloudBackupLast", cloudBackupLast(u"yesterday"_s), u"Last backup: yesterday"_s),
    TEXT("cloudBackupReplace", cloudBackupReplace(u"12 May"_s),
         u"Your account already has a backup from 12 May. Replace it with what's on this computer?"_s),
    TEXT("copied", copied(2, u"Films"_s), u"Copied 2 to \"Films\""_s),
    TEXT("copiedPartial_doneFirst", copiedPartial(5, 3, u"F"_s), u"Copied 3 of 5 to \"F\""_s),
    TEXT("daysAgo_zero", daysAgo(0), u"0 days ago"_s),
    TEXT("daysAgo_one", daysAgo(1), u"1 day ago"_s),
    TEXT("daysAgo_two", daysAgo(2), u"2 days ago"_s),
    TEXT("deleteMessage_one", deleteMessage(1),
         u"Permanently delete 1 video? This can't be undone."_s),
    TEXT("deleteMessage_two", deleteMessage(2),
         u"Permanently delete 2 videos? This can't be undone."_s),
    TEXT("deletePlaylistMessage", deletePlaylistMessage(u"Mix"_s),
         u"Delete \"Mix\"? The videos themselves are kept."_s),
    TEXT("deleteSongsMessage_one", deleteSongsMessage(1),
         u"Permanently delete 1 song? This can't be undone."_s),
    TEXT("deleteSongsMessage_two", deleteSongsMessage(2),
         u"Permanently delete 2 songs? This can't be undone."_s),
    TEXT("downloadCount_one", downloadCount(1), u"1 downloads"_s),
    TEXT("downloadCount_many", downloadCount(1234), u"1234 downloads"_s),
    TEXT("downloadStarted", downloadStarted(u"clip.mp4"_s),
         u"Downloading \"clip.mp4\" to the Vexalune folder "_s + dash + u" see the notification"_s),
    TEXT("expiresInDays_zero", expiresInDays(0), u"Deleted for good in 0 days"_s),
    TEXT("expiresInDays_one", expiresInDays(1), u"Deleted for good in 1 days"_s),
    TEXT("forwardSeconds", forwardSeconds(10), u"Forward 10 seconds"_s),
    TEXT("hiddenMusicFolders", hiddenMusicFolders(3), u"Folders left out (3)"_s),
    TEXT("hideFolderMessage", hideFolderMessage(u"Private"_s),
         u"\"Private\" and its videos will be hidden "_s + dash +
             u" they can only be shown again from Settings with the PIN."_s),
    TEXT("hoursAgo_zero", hoursAgo(0), u"0 hours ago"_s),
    TEXT("hoursAgo_one", hoursAgo(1), u"1 hour ago"_s),
    TEXT("hoursAgo_two", hoursAgo(2), u"2 hours ago"_s),
    TEXT("librarySummary", librarySummary(42, u"3.1 GB"_s),
         u"42 videos "_s + bullet + u" 3.1 GB"_s),
    TEXT("minutesAgo_one", minutesAgo(1), u"1 min ago"_s),
    TEXT("minutesAgo_many", minutesAgo(59), u"59 min ago"_s),
    TEXT("moved", moved(7, u"Old"_s), u"Moved 7 to \"Old\""_s),
    TEXT("movedPartial_doneFirst", movedPartial(5, 3, u"Old"_s), u"Moved 3 of 5 to \"Old\""_s),
    TEXT("musicFolderHidden", musicFolderHidden(u"Voice memos"_s),
         u"\"Voice memos\" is left out of Music"_s),
    TEXT("pinLocked_one", pinLocked(1),
         u"Too many wrong attempts "_s + dash + u" try again in 1 seconds"_s),
    TEXT("pinLocked_many", pinLocked(30),
         u"Too many wrong attempts "_s + dash + u" try again in 30 seconds"_s),
    TEXT("playlistImported", playlistImported(3, 10), u"Playlist imported: 3 of 10 songs found"_s),
    TEXT("queuedNext_zero", queuedNext(0), u"0 songs will play next"_s),
    TEXT("queuedNext_one", queuedNext(1), u"Will play next"_s),
    TEXT("queuedNext_two", queuedNext(2), u"2 songs will play next"_s),
    TEXT("queueSaved", queueSaved(u"Evening"_s), u"Queue saved as \"Evening\""_s),
    TEXT("recycleMessage_one", recycleMessage(1), u"Move 1 video to the Trash?"_s),
    TEXT("recycleMessage_two", recycleMessage(2), u"Move 2 videos to the Trash?"_s),
    TEXT("resumedFrom", resumedFrom(u"12:34"_s), u"Picking up from 12:34"_s),
    TEXT("rewindSeconds", rewindSeconds(10), u"Back 10 seconds"_s),
    TEXT("secondsValue_one", secondsValue(1), u"1 seconds"_s),
    TEXT("secondsValue_many", secondsValue(15), u"15 seconds"_s),
    TEXT("selectedCount", selectedCount(1), u"1 selected"_s),
    TEXT("sleepRemaining", sleepRemaining(1), u"1 min left"_s),
    TEXT("songCount_zero", songCount(0), u"0 songs"_s),
    TEXT("songCount_one", songCount(1), u"1 song"_s),
    TEXT("songCount_two", songCount(2), u"2 songs"_s),
    TEXT("speedTimes", speedTimes(u"1.5"_s), u"1.5x speed"_s),
    TEXT("subtitleSync", subtitleSync(u"0.5"_s), u"Sync: 0.5s"_s),
    TEXT("timesPlayed_zero", timesPlayed(0), u"Played 0 times"_s),
    TEXT("timesPlayed_one", timesPlayed(1), u"Played once"_s),
    TEXT("timesPlayed_two", timesPlayed(2), u"Played 2 times"_s),
    TEXT("trashMessage_one", trashMessage(1),
         u"Move 1 video to the recycle bin? It can be restored for 30 days."_s),
    TEXT("trashMessage_two", trashMessage(2),
         u"Move 2 videos to the recycle bin? They can be restored for 30 days."_s),
    TEXT("updateAvailableTitle", updateAvailableTitle(u"2.1.0"_s),
         u"Vexalune 2.1.0 is available"_s),
    TEXT("videoCount_unknown", videoCount(std::nullopt), ellipsis + u" videos"_s),
    TEXT("videoCount_zero", videoCount(0), u"0 videos"_s),
    TEXT("videoCount_one", videoCount(1), u"1 video"_s),
    TEXT("videoCount_two", videoCount(2), u"2 videos"_s),
    TEXT("webDavRedirectedElsewhere", webDavRedirectedElsewhere(u"nas2.example:5006"_s),
         u"The server redirects to nas2.example:5006; add that address if you trust it"_s),
    TEXT("wifiTransferReceived", wifiTransferReceived(4), u"Received (4)"_s),
    // Counts are plain decimals, without digit grouping.
    TEXT("songCount_large", songCount(1000000), u"1000000 songs"_s),
};

// Each row becomes a test of its own, named through CaseName, so two rows must not share a label.
INSTANTIATE_TEST_SUITE_P(Catalogue, EnglishText, ::testing::ValuesIn(valueTexts),
                         testing_support::CaseName{});

// Compares addresses and not texts: current() has to hand out the one English instance itself,
// before any catalogue has been chosen.
TEST(AppStringsLookup, CurrentIsEnglishFromTheStart) {
    EXPECT_EQ(&AppStrings::current(), &AppStringsEn::instance());
}

// The orphan has no parent and was not created by QML, so there is nothing to take a catalogue
// from. A null context must end in the same fallback, which lets callers ask without checking for
// one first.
TEST(AppStringsLookup, ContextOutsideAnyScopeGetsTheCurrentCatalogue) {
    QObject orphan;
    EXPECT_EQ(&AppStrings::of(&orphan), &AppStrings::current());
    EXPECT_EQ(&AppStrings::of(nullptr), &AppStrings::current());
}

// Support depends on the language and not on the territory, so English for the United Kingdom is
// accepted while German is refused. load() gives a reference to the shared instance, not a
// catalogue of its own, so what it returns does not depend on the lifetime of the delegate.
TEST(AppStringsLookup, DelegateSupportsEnglishOnlyAndLoadsTheEnglishCatalogue) {
    const AppStringsDelegate delegate;
    EXPECT_TRUE(delegate.isSupported(QLocale(QLocale::English, QLocale::UnitedKingdom)));
    EXPECT_FALSE(delegate.isSupported(QLocale(QLocale::German)));
    EXPECT_EQ(&delegate.load(QLocale(QLocale::English)), &AppStringsEn::instance());
    EXPECT_FALSE(delegate.shouldReload());
}

// QML reads the same catalogue through the singleton, with both forms of videoCount.
TEST(AppStringsQml, SingletonGivesTheCatalogueTexts) {
    // Declared before the component and the object so that it is destroyed after both; QML objects
    // must not outlive their engine.
    QQmlEngine engine;
    // Adds the root of the embedded resources to the places searched for modules, so that the
    // import of Vexalune does not depend on files installed on the machine.
    engine.addImportPath(u"qrc:/"_s);
    QQmlComponent component(&engine);
    // The document is compiled from this string. The URL passed with it is only the base for
    // relative references and the name shown in error messages, so no such resource has to exist.
    // Each property is bound to one call, which makes the results readable from C++ by property
    // name.
    component.setData(R"(
        import QtQml
        import Vexalune
        QtObject {
            property string songs: AppStrings.songCount(2)
            property string unknown: AppStrings.videoCount()
            property string one: AppStrings.videoCount(1)
            property string partial: AppStrings.copiedPartial(5, 3, "F")
        }
    )",
                      QUrl(u"qrc:/strings_test.qml"_s));
    // create() gives ownership to the caller, and returns null when the document did not compile
    // or an import was not found.
    std::unique_ptr<QObject> object(component.create());
    // Has to be a fatal check, because the lines below dereference the object. The component's
    // error string tells which import or line of the document failed.
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(object->property("songs").toString(), u"2 songs"_s);
    // Leaving the argument out in QML has to give the same text as std::nullopt does in C++.
    EXPECT_EQ(object->property("unknown").toString(), ellipsis + u" videos"_s);
    EXPECT_EQ(object->property("one").toString(), u"1 video"_s);
    // The order of the arguments is the same as in C++, total first and done second, so 5 and 3
    // read "3 of 5".
    EXPECT_EQ(object->property("partial").toString(), u"Copied 3 of 5 to \"F\""_s);
}

} // namespace
