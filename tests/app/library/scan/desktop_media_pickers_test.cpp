// DesktopMedia's file and folder pickers through scripted pickers: what each answer becomes, that
// each call opens the picker of its kind, and the one-picker-at-a-time rule.
#include "app/library/scan/desktop_media.h"

#include "support/case_name.h"
#include "support/fake_pickers.h"
#include "support/gate.h"
#include "support/run_task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using ::testing::ElementsAre;
using testing_support::FakePickers;
using testing_support::Gate;
using testing_support::runTask;
using Kind = FakePickers::Kind;

namespace {

// DesktopMedia is reached through static calls, so its state would carry over from one test to the
// next. The fixture resets it on both sides of a test and hands it a fresh FakePickers in between.
class DesktopMediaPickersTest : public ::testing::Test {
protected:
    void SetUp() override {
        DesktopMedia::resetForTesting();
        DesktopMedia::setPickersForTesting(pickers_);
    }
    void TearDown() override { DesktopMedia::resetForTesting(); }

    // A kind other than Folder goes to pickFile, called with its default options. Both roads give
    // the same task type, so one parameterized body can serve both pickers.
    static QCoro::Task<std::optional<QString>> pick(Kind kind) {
        return kind == Kind::Folder ? DesktopMedia::pickFolder() : DesktopMedia::pickFile();
    }

    std::shared_ptr<FakePickers> pickers_ = std::make_shared<FakePickers>();
};

// One scripted answer and what the caller must get for it; no value in expected stands for
// "nothing was picked".
struct PickCase {
    const char* name;
    Kind kind;
    FakePickers::Answer answer;
    std::optional<QString> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PickCase.
void PrintTo(const PickCase& c, std::ostream* out) {
    *out << c.name;
}

class DesktopMediaPickTest : public DesktopMediaPickersTest,
                             public ::testing::WithParamInterface<PickCase> {};

// The result alone could not tell the two pickers apart, as both would give back the queued path.
// The recorded calls settle it: exactly one, of the kind asked for.
TEST_P(DesktopMediaPickTest, AnswersThePathOrNoneFromThePickerOfItsKind) {
    const PickCase& c = GetParam();
    pickers_->queue(c.answer);
    EXPECT_EQ(runTask(pick(c.kind)), c.expected);
    EXPECT_THAT(pickers_->calls(), ElementsAre(c.kind));
}

// Cancelling, failing and an empty chosen path all end as no value, so a caller needs just one
// test for "nothing picked" and does not get an empty path to open.
const PickCase kPickCases[] = {
    {"FolderChosen", Kind::Folder, FakePickers::chosen(QStringLiteral("/home/u/Films")),
     QStringLiteral("/home/u/Films")},
    {"FolderCancelled", Kind::Folder, FakePickers::cancelled(), std::nullopt},
    {"FolderPickerFails", Kind::Folder, FakePickers::failure(), std::nullopt},
    {"FolderEmptyPathIsNone", Kind::Folder, FakePickers::chosen(QString()), std::nullopt},
    {"FileChosen", Kind::File, FakePickers::chosen(QStringLiteral("/home/u/subs/a b.srt")),
     QStringLiteral("/home/u/subs/a b.srt")},
    {"FileCancelled", Kind::File, FakePickers::cancelled(), std::nullopt},
    {"FilePickerFails", Kind::File, FakePickers::failure(), std::nullopt},
    {"FileEmptyPathIsNone", Kind::File, FakePickers::chosen(QString()), std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Answers, DesktopMediaPickTest, ::testing::ValuesIn(kPickCases),
                         testing_support::CaseName{});

TEST_F(DesktopMediaPickersTest, APickWhileOneIsOpenAnswersNoneAndShowsNothing) {
    Gate gate;
    pickers_->holdAt(&gate);
    pickers_->queue(FakePickers::chosen(QStringLiteral("/home/u/Films")));
    // The task is not awaited yet: calling pickFolder already starts it, and the wait below ends
    // once the picker stands at the gate.
    auto first = DesktopMedia::pickFolder();
    ASSERT_TRUE(testing_support::waitUntil([&] { return gate.waiting() == 1; }));

    // The rule spans both kinds: an open folder picker turns away a file pick as well as another
    // folder pick. Neither attempt reaches the fake, so its list of calls still holds one entry.
    EXPECT_EQ(runTask(DesktopMedia::pickFile()), std::nullopt);
    EXPECT_EQ(runTask(DesktopMedia::pickFolder()), std::nullopt);
    EXPECT_THAT(pickers_->calls(), ElementsAre(Kind::Folder));

    // The refused picks must leave the open one alone: it still ends with its own answer.
    gate.open();
    EXPECT_EQ(runTask(std::move(first)), QStringLiteral("/home/u/Films"));
}

// A failure and a cancel must each end the hold that the one-at-a-time rule places. If either kept
// it, the next pick would be refused and the list of calls would be shorter than three.
TEST_F(DesktopMediaPickersTest, APickerOpensAgainAfterOneFailedOrWasCancelled) {
    pickers_->queue(FakePickers::failure());
    pickers_->queue(FakePickers::cancelled());
    pickers_->queue(FakePickers::chosen(QStringLiteral("/home/u/clip.mkv")));
    EXPECT_EQ(runTask(DesktopMedia::pickFolder()), std::nullopt);
    EXPECT_EQ(runTask(DesktopMedia::pickFolder()), std::nullopt);
    EXPECT_EQ(runTask(DesktopMedia::pickFile()), QStringLiteral("/home/u/clip.mkv"));
    EXPECT_THAT(pickers_->calls(), ElementsAre(Kind::Folder, Kind::Folder, Kind::File));
}

TEST_F(DesktopMediaPickersTest, TheFilePickerIsGivenItsOptions) {
    const FilePickerOptions films{QStringLiteral("/home/u/My Films"),
                                  {QStringLiteral("Subtitles (*.srt)")}};
    // No answers are queued, so both picks end with none; what counts is the options that arrived.
    // The second call, made without options, must show default ones and not those of the call
    // before.
    EXPECT_EQ(runTask(DesktopMedia::pickFile(films)), std::nullopt);
    EXPECT_EQ(runTask(DesktopMedia::pickFile()), std::nullopt);
    EXPECT_THAT(pickers_->fileOptions(), ElementsAre(films, FilePickerOptions{}));
}

} // namespace
