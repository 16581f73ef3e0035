// The file operations service: the name checks, the path helpers, what the phone road sends and
// answers (neutral when nobody answers, as on this build), the destinations and the created
// folders.

#include "tests/app/library/library_test_fixture.h"

#include "app/l10n/app_strings.h"
#include "app/library/actions/file_ops_service.h"
#include "app/library/stores/created_folders_store.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/platform/phone_channel_names.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using library_test::LibraryTest;
namespace pc = phone_channels;

namespace {

// The expected messages are spelled out here instead of being taken from AppStrings, so a changed
// wording fails the test.
const QString kNotAllowed =
    QStringLiteral("The name can't start with . or contain \\ / : * ? \" < > |");
const QString kTooLong = QStringLiteral("The name is too long");

// The name is a std::string because some names are put together in a loop and must be owned by the
// case.
struct NameCase {
    std::string name;
    bool folder; // validateFolderName, else validateFileName
    QString text;
    QString message; // "" when accepted
};

class NameCheck : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameCheck, GivesTheFirstMessageThatApplies) {
    const NameCase& c = GetParam();
    const AppStrings& texts = AppStrings::current();
    const std::optional<QString> message = c.folder
                                               ? FileOpsService::validateFolderName(c.text, texts)
                                               : FileOpsService::validateFileName(c.text, texts);
    // No message means the name was accepted; it is turned into an empty string so that it can be
    // compared with the table.
    EXPECT_EQ(message.value_or(QString()), c.message);
}

std::vector<NameCase> nameCases() {
    // Length is counted in UTF-16 units and not in visible characters. 25 of these make 50 units
    // and just fit a folder name, while 26 make 52 and are too long.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xAC"); // two UTF-16 units
    // The limits are tested on both sides: 50 and 51 for a folder, 120 and 121 for a file. The
    // last case breaks two rules at once, 51 asterisks, and expects the length message, which
    // fixes the order of the checks.
    std::vector<NameCase> cases = {
        {"FolderEmpty", true, QString(), QStringLiteral("Enter a folder name")},
        {"FileEmpty", false, QString(), QStringLiteral("Enter a name")},
        {"Folder50", true, QString(50, u'x'), QString()},
        {"Folder51", true, QString(51, u'x'), kTooLong},
        {"File120", false, QString(120, u'x'), QString()},
        {"File121", false, QString(121, u'x'), kTooLong},
        {"FolderOf25TwoUnitCharacters", true, emoji.repeated(25), QString()},
        {"FolderOf26TwoUnitCharacters", true, emoji.repeated(26), kTooLong},
        {"FolderLeadingDot", true, QStringLiteral(".trips"), kNotAllowed},
        {"FileLeadingDot", false, QStringLiteral(".clip"), kNotAllowed},
        {"FileInnerDot", false, QStringLiteral("holiday.2024"), QString()},
        {"TooLongComesBeforeTheCharacters", true, QString(51, u'*'), kTooLong},
    };
    const QString refused = QStringLiteral("\\/:*?\"<>|");
    // The labels run parallel to the characters in refused, nine of each, so a character added
    // there needs its label at the same position here.
    const char* const names[] = {"Backslash", "Slash", "Colon",   "Asterisk", "Question",
                                 "Quote",     "Less",  "Greater", "Bar"};
    for (int i = 0; i < refused.size(); ++i) {
        // The character stands between two letters, so only the character rule can refuse the
        // name. For index 2 the text is "a:b", used by FolderColon and FileColon.
        const QString text = QStringLiteral("a") + refused.at(i) + QStringLiteral("b");
        cases.push_back({std::string("Folder") + names[i], true, text, kNotAllowed});
        cases.push_back({std::string("File") + names[i], false, text, kNotAllowed});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, NameCheck, ::testing::ValuesIn(nameCases()),
                         testing_support::CaseName{});

// nameOf, normalized and destination are the expected answers of three separate helpers for the
// same path.
struct PathCase {
    const char* name;
    QString path;
    QString nameOf;
    QString normalized;
    bool destination;
};

class PathHelpers : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathHelpers, NameNormalFormAndDestination) {
    const PathCase& c = GetParam();
    EXPECT_EQ(FileOpsService::nameOf(c.path), c.nameOf);
    EXPECT_EQ(FileOpsService::normalize(c.path), c.normalized);
    // The path goes in as written and not in its normal form. That is why "Movies" is no
    // destination although it normalizes to "Movies/".
    EXPECT_EQ(FileOpsService::isAllowedDestination(c.path), c.destination);
}

// Normalizing adds one closing slash where it is missing, so "DCIM/Camera" becomes "DCIM/Camera/".
// A path of slashes alone has no name in it and comes back unchanged from both helpers. The
// lower-case "pictures/x/" is accepted, so the top folder is compared without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathHelpers,
    ::testing::Values(PathCase{"Movies", QStringLiteral("Movies/Trips/"), QStringLiteral("Trips"),
                               QStringLiteral("Movies/Trips/"), true},
                      PathCase{"WithoutSlash", QStringLiteral("DCIM/Camera"),
                               QStringLiteral("Camera"), QStringLiteral("DCIM/Camera/"), true},
                      PathCase{"OtherCase", QStringLiteral("pictures/x/"), QStringLiteral("x"),
                               QStringLiteral("pictures/x/"), true},
                      PathCase{"Downloads", QStringLiteral("Download/"), QStringLiteral("Download"),
                               QStringLiteral("Download/"), false},
                      PathCase{"OnlySlashes", QStringLiteral("///"), QStringLiteral("///"),
                               QStringLiteral("///"), false},
                      PathCase{"MoviesWithoutSlashIsNotUnderIt", QStringLiteral("Movies"),
                               QStringLiteral("Movies"), QStringLiteral("Movies/"), false}),
    testing_support::CaseName{});

// ---- the phone road ----

class FileOpsPhoneRoad : public LibraryTest {
protected:
    // The base class goes first, then the switch to the phone road, and last the fake client whose
    // otherFolders supply the library folders to the service.
    void SetUp() override {
        LibraryTest::SetUp();
        usePhoneRoad();
        MediaLibraryClient::setInstance(&client_);
    }

    // A library folder of one video whose relative path is given.
    MediaFolderPtr folderAt(const QString& id, const QString& name, const QString& path) {
        // The id of the video is made from the folder id, as in "f1/1", so videos of different
        // folders do not share one.
        auto asset = library_test::stubAsset(id + QStringLiteral("/1"));
        asset->relativePath = path;
        // The folder is created empty and then given its one video, from which the service can
        // read the folder's path.
        auto made = library_test::countingFolder(id, {});
        made->name = name;
        made->items.append(asset);
        return made;
    }

    library_test::FakeMediaLibraryClient client_;
};

TEST_F(FileOpsPhoneRoad, WithoutAnAnswerEveryOperationGivesItsNeutralResult) {
    // No answer was set up for the channel in this test, so each call has to turn the missing
    // reply into zero, an empty list, false or no value instead of failing.
    EXPECT_EQ(run(FileOpsService::copyVideos({QStringLiteral("1")}, QStringLiteral("Movies/"))), 0);
    EXPECT_TRUE(run(FileOpsService::moveVideos({QStringLiteral("1")}, QStringLiteral("Movies/")))
                    .isEmpty());
    EXPECT_FALSE(run(FileOpsService::renameVideo(QStringLiteral("1"), QStringLiteral("a.mp4"))));
    EXPECT_FALSE(run(FileOpsService::pickFile()));
    EXPECT_EQ(run(FileOpsService::createFolder(QStringLiteral("Trips"))),
              QStringLiteral("Movies/Trips/"));
    EXPECT_EQ(run(CreatedFoldersStore::all()), QStringList{QStringLiteral("Movies/Trips/")})
        << "recorded although the phone did not create it";
}

TEST_F(FileOpsPhoneRoad, SendsTheIdsAndPathAndReadsTheAnswers) {
    answerValue(pc::files, pc::copyVideosMethod, std::int64_t{2});
    answerValue(pc::files, pc::moveVideosMethod, EncodableList{QStringLiteral("1")});
    // This answer depends on the argument: the id comes back only for "new.mp4", otherwise the
    // list is empty. It lets one handler serve a rename that works and one that is refused, and it
    // fails if the name is not sent.
    answer(pc::files, pc::renameVideoMethod, [](const EncodableValue& arguments) {
        const EncodableMap& map = *arguments.asMap();
        return map.find(pc::nameKey)->asString() &&
                       *map.find(pc::nameKey)->asString() == QStringLiteral("new.mp4")
                   ? EncodableValue(EncodableList{QStringLiteral("1")})
                   : EncodableValue(EncodableList{});
    });
    answerValue(pc::files, pc::pickFileMethod, QStringLiteral("/sdcard/x.srt"));

    const QStringList ids{QStringLiteral("1"), QStringLiteral("2")};
    EXPECT_EQ(run(FileOpsService::copyVideos(ids, QStringLiteral("DCIM/A/"))), 2);
    EXPECT_EQ(run(FileOpsService::moveVideos(ids, QStringLiteral("DCIM/A/"))),
              QStringList{QStringLiteral("1")});
    EXPECT_TRUE(run(FileOpsService::renameVideo(QStringLiteral("1"), QStringLiteral("new.mp4"))));
    // An empty list is a valid reply and not a missing one, and it still has to count as a rename
    // that did not happen.
    EXPECT_FALSE(run(FileOpsService::renameVideo(QStringLiteral("1"), QStringLiteral("x.mp4"))));
    EXPECT_EQ(run(FileOpsService::pickFile()), QStringLiteral("/sdcard/x.srt"));

    // The calls are kept in the order they were made: copy at 0, move at 1, the two renames at 2
    // and 3, and the file picker at 4.
    const EncodableMap& copy = *calls().front().arguments.asMap();
    EXPECT_EQ(*copy.find(pc::idsKey),
              EncodableValue(EncodableList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(*copy.find(pc::relativePathKey), EncodableValue(QStringLiteral("DCIM/A/")));
    const EncodableMap& rename = *calls().at(2).arguments.asMap();
    // A rename concerns one video, but its id is still sent as a list, in the same form as for
    // copy and move.
    EXPECT_EQ(*rename.find(pc::idsKey), EncodableValue(EncodableList{QStringLiteral("1")}));
}

TEST_F(FileOpsPhoneRoad, ACopyCountOutsideTheIdsIsClamped) {
    // One id was sent, so a count can only be 0 or 1; the reply of -3 has to be raised to 0.
    answerValue(pc::files, pc::copyVideosMethod, std::int64_t{-3});
    EXPECT_EQ(run(FileOpsService::copyVideos({QStringLiteral("1")}, QStringLiteral("Movies/"))), 0);
}

TEST_F(FileOpsPhoneRoad, CreatedFoldersAreUniqueIgnoringCaseAndRemovedIgnoringCase) {
    EXPECT_EQ(run(FileOpsService::createFolder(QStringLiteral("Trips"))),
              QStringLiteral("Movies/Trips/"));
    // The second call answers with the spelling it was given, while the store keeps the first one,
    // "Movies/Trips/". The returned path and the recorded path can therefore differ in case.
    EXPECT_EQ(run(FileOpsService::createFolder(QStringLiteral("trips"))),
              QStringLiteral("Movies/trips/"));
    run(FileOpsService::createFolder(QStringLiteral("Beach")));
    EXPECT_EQ(run(CreatedFoldersStore::all()),
              (QStringList{QStringLiteral("Movies/Trips/"), QStringLiteral("Movies/Beach/")}));
    run(CreatedFoldersStore::remove(QStringLiteral("MOVIES/TRIPS/")));
    EXPECT_EQ(run(CreatedFoldersStore::all()), QStringList{QStringLiteral("Movies/Beach/")});
}

TEST_F(FileOpsPhoneRoad, DestinationsTakeAllowedShownFoldersThenOtherCreatedOnesByName) {
    // Camera is given without a closing slash to show that paths are normalized on the way out.
    // Download is not an allowed destination, and Private is hidden in the next step, so neither
    // may appear.
    client_.otherFolders = {
        folderAt(QStringLiteral("f1"), QStringLiteral("Camera"), QStringLiteral("DCIM/Camera")),
        folderAt(QStringLiteral("f2"), QStringLiteral("Private"),
                 QStringLiteral("Movies/Private/")),
        folderAt(QStringLiteral("f3"), QStringLiteral("Download"), QStringLiteral("Download/")),
        folderAt(QStringLiteral("f4"), QStringLiteral("avatars"),
                 QStringLiteral("Pictures/avatars/")),
    };
    run(HiddenFoldersStore::setHidden(QStringLiteral("f2"), true));
    // This is the path of Camera in another case, so it must be recognised as the same folder and
    // not be listed twice. Movies/New/ matches no library folder and is added, with its name taken
    // from the path.
    run(CreatedFoldersStore::add(QStringLiteral("dcim/camera/")));
    run(CreatedFoldersStore::add(QStringLiteral("Movies/New/")));

    QStringList shown;
    for (const FolderDestination& d : run(FileOpsService::destinations())) {
        shown << d.name + u'=' + d.relativePath;
    }
    // avatars comes before Camera although the client lists it later, so names are sorted without
    // regard to case; a plain comparison would put the capital C first.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("avatars=Pictures/avatars/"),
                                  QStringLiteral("Camera=DCIM/Camera/"),
                                  QStringLiteral("New=Movies/New/")}));
}

// A folder has no path of its own here, so it is read from its first video. Blank has a video with
// an empty path and "none" has no video at all; both are left out of the result instead of getting
// an empty entry.
TEST_F(FileOpsPhoneRoad, FolderPathsLeaveOutFoldersWithoutAPathOrAFirstVideo) {
    auto failing = library_test::countingFolder(QStringLiteral("none"), {});
    const QList<MediaFolderPtr> folders{
        folderAt(QStringLiteral("f1"), QStringLiteral("Camera"), QStringLiteral("DCIM/Camera")),
        folderAt(QStringLiteral("f2"), QStringLiteral("Blank"), QString()), failing};
    const QHash<QString, QString> paths = run(FileOpsService::folderPaths(folders));
    // The result is keyed by folder id, and the path has gained its closing slash.
    EXPECT_EQ(paths,
              (QHash<QString, QString>{{QStringLiteral("f1"), QStringLiteral("DCIM/Camera/")}}));
}

} // namespace
