// The online search sheet's state against scripted services: its start with and without a key,
// one search or download at a time, errors next to earlier hits, the language choice, failures
// that are not the search's own, and work that finishes after the sheet went.

#include "app/player/subtitle_search_state.h"

#include "app/async/detach.h"
#include "app/platform/player_reply.h"
#include "app/player/open_subtitles.h"
#include "app/player/subtitle_exception.h"

#include "support/run_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace player_test {
namespace {

using testing_support::runTask;

// Services whose answers the test gives; a held answer waits for the test.
struct ScriptedService {
    std::optional<QString> key = QStringLiteral("key");
    // What the sheet reads at its start. Storing a language does not change it; that goes to
    // storedLanguages, where a test can see each call in order.
    QString storedLanguage = QStringLiteral("en");
    QStringList storedLanguages;
    QList<std::pair<QString, QString>> searches;
    QList<SubtitleResult> hits;
    std::optional<SubtitleError> searchError;
    bool wrongKinds = false;
    // While set, a search or download stops after recording itself and waits for this reply.
    // Copies share one outcome, so succeed() on this one wakes a coroutine that waits on its own
    // copy.
    std::optional<PlayerReply<void>> hold;
    QList<qint64> downloads;
    std::optional<SubtitleError> downloadError;

    // The functions capture this object and read its fields when called. A test can therefore
    // change an answer after the state is built, but the object must stay in place and outlive the
    // state.
    SubtitleSearchServices services() {
        SubtitleSearchServices s;
        // Copies: GCC 12 moves a member named in co_return.
        s.apiKey = [this]() -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> answer = key;
            co_return answer;
        };
        s.language = [this] { return storedLanguage; };
        s.setLanguage = [this](const QString& code) { storedLanguages.append(code); };
        s.search = [this](QString query, QString language) -> QCoro::Task<QList<SubtitleResult>> {
            // Recorded before the wait, so a test can tell that a held search has begun.
            searches.append({query, language});
            if (hold) {
                // The coroutine needs its own copy, because release() empties the optional while
                // the coroutine may still be using the reply.
                const PlayerReply<void> waiting = *hold;
                co_await waiting;
            }
            // Looked at after the wait, and before wrongKinds and the hits, so a set error wins
            // over both.
            if (searchError) {
                throw SubtitleException(*searchError);
            }
            if (wrongKinds) {
                // Not one of the failures the sheet has a text for: it leaves the search and ends
                // up with the uncaught error reporter.
                throw SubtitleParseError("wrong kinds");
            }
            const QList<SubtitleResult> answer = hits;
            co_return answer;
        };
        s.download = [this](SubtitleResult result) -> QCoro::Task<QString> {
            downloads.append(result.fileId);
            if (hold) {
                const PlayerReply<void> waiting = *hold;
                co_await waiting;
            }
            if (downloadError) {
                throw SubtitleException(*downloadError);
            }
            // Only a name is made up, no file is written. The id in it shows which hit was
            // fetched: 8 gives "/cache/subtitles/8-x.srt".
            co_return QStringLiteral("/cache/subtitles/%1-x.srt").arg(result.fileId);
        };
        return s;
    }
};

class SubtitleSearch : public ::testing::Test {
protected:
    // Sets the query without starting anything, so a test can still arrange the service before it
    // runs startTask(). The reference ends with state.
    SubtitleSearchState& make(const QString& query) {
        state = std::make_unique<SubtitleSearchState>(service.services());
        state->setQuery(query);
        return *state;
    }
    // Needs a hold to be set. The waiting call is woken first, then the hold is emptied so that
    // later calls run straight through, and last the state gets time to finish. A state that is
    // already gone counts as finished.
    void release() {
        service.hold->succeed();
        service.hold.reset();
        testing_support::waitUntil([this] { return !state || !state->busy(); });
    }

    // Declared before state and so destroyed after it, as the state calls into it.
    ScriptedService service;
    std::unique_ptr<SubtitleSearchState> state;
};

TEST_F(SubtitleSearch, StartsWithTheStoredLanguageAndSearchesTheQuery) {
    service.storedLanguage = QStringLiteral("ko");
    service.hits = {{1, QStringLiteral("Movie"), 12}};
    SubtitleSearchState& sheet = make(QStringLiteral("  The Movie "));
    runTask(sheet.startTask());
    EXPECT_EQ(sheet.language(), QStringLiteral("ko"));
    EXPECT_EQ(sheet.languageIndex(), 5);
    ASSERT_EQ(service.searches.size(), 1);
    // The spaces around the query are cut off before it is sent, while its case is kept.
    EXPECT_EQ(service.searches[0],
              std::make_pair(QStringLiteral("The Movie"), QStringLiteral("ko")));
    EXPECT_FALSE(sheet.busy());
    ASSERT_EQ(sheet.resultsValue().size(), 1);
    EXPECT_EQ(sheet.resultsValue()[0].toMap().value(QStringLiteral("downloads")),
              QStringLiteral("12 downloads"));
}

TEST_F(SubtitleSearch, WithoutAKeyItSaysSoAndSendsNothing) {
    service.key.reset();
    SubtitleSearchState& sheet = make(QStringLiteral("The Movie"));
    runTask(sheet.startTask());
    EXPECT_TRUE(service.searches.isEmpty());
    EXPECT_EQ(sheet.errorText(),
              QStringLiteral("Add your OpenSubtitles API key in Settings first"));
}

TEST_F(SubtitleSearch, AnEmptyStartQueryOpensWithoutSearchingOrError) {
    SubtitleSearchState& sheet = make(QStringLiteral("   "));
    runTask(sheet.startTask());
    EXPECT_TRUE(service.searches.isEmpty());
    EXPECT_FALSE(sheet.hasError());
    // "No results" belongs to a search that was made, and none was made here.
    EXPECT_FALSE(sheet.noResultsShown());
    // Asking for the search directly makes no difference: a blank query is still not sent.
    runTask(sheet.searchTask());
    EXPECT_TRUE(service.searches.isEmpty());
}

TEST_F(SubtitleSearch, NoHitsSayNoSubtitlesFound) {
    SubtitleSearchState& sheet = make(QStringLiteral("nothing"));
    runTask(sheet.startTask());
    EXPECT_TRUE(sheet.noResultsShown());
    EXPECT_FALSE(sheet.hasError());
}

TEST_F(SubtitleSearch, AFailedSearchKeepsTheEarlierHitsNextToTheError) {
    service.hits = {{1, QStringLiteral("Movie"), 3}};
    SubtitleSearchState& sheet = make(QStringLiteral("movie"));
    runTask(sheet.startTask());
    // Set after the start, so the first search succeeds and leaves a hit for the failed one to
    // keep.
    service.searchError = SubtitleError::quota;
    runTask(sheet.searchTask());
    EXPECT_EQ(sheet.errorText(), QStringLiteral("Download limit reached for today"));
    EXPECT_EQ(sheet.resultsValue().size(), 1);
    EXPECT_FALSE(sheet.busy());
    EXPECT_FALSE(sheet.noResultsShown());
}

TEST_F(SubtitleSearch, WhileBusySearchingAndChoosingDoNothingButALanguageIsStored) {
    service.hits = {{1, QStringLiteral("Movie"), 3}};
    SubtitleSearchState& sheet = make(QStringLiteral("movie"));
    runTask(sheet.startTask());
    // Set after the start has finished, so that only the next search is held.
    service.hold = PlayerReply<void>();
    sheet.search();
    testing_support::waitUntil([&] { return sheet.busy(); });
    sheet.search();
    sheet.choose(0);
    // Unlike the two calls before it this one has an effect while busy: index 3 is stored as
    // "zh-cn", but no search follows.
    sheet.chooseLanguage(3);
    EXPECT_EQ(sheet.language(), QStringLiteral("zh-cn"));
    EXPECT_EQ(service.storedLanguages, QStringList{QStringLiteral("zh-cn")});
    release();
    // One search from the start and the held one; the second search() and the language change
    // added none.
    EXPECT_EQ(service.searches.size(), 2);
    EXPECT_TRUE(service.downloads.isEmpty());
}

TEST_F(SubtitleSearch, ALanguageChangeSearchesAgainInThatLanguage) {
    SubtitleSearchState& sheet = make(QStringLiteral("movie"));
    runTask(sheet.startTask());
    sheet.chooseLanguage(1);
    // Both parts count: the number rises as soon as the search begins, while the state is still
    // busy.
    testing_support::waitUntil([&] { return service.searches.size() == 2 && !sheet.busy(); });
    ASSERT_EQ(service.searches.size(), 2);
    EXPECT_EQ(service.searches[1].second, QStringLiteral("my"));
}

TEST_F(SubtitleSearch, AWrongKindAnswerEndsBusyAndGoesToTheUncaughtReport) {
    QStringList reported;
    // The reporter is shared by the whole process and refers to a local list, so it has to be
    // taken out again before the test returns.
    async::setUncaughtErrorReporter(
        [&](std::exception_ptr, const QString& context) { reported.append(context); });
    service.hits = {{1, QStringLiteral("Movie"), 3}};
    SubtitleSearchState& sheet = make(QStringLiteral("movie"));
    runTask(sheet.startTask());
    service.wrongKinds = true;
    sheet.search();
    // An EXPECT and not an ASSERT, so that the reporter is still removed below when this fails.
    EXPECT_TRUE(testing_support::waitUntil([&] { return !reported.isEmpty(); }));
    async::setUncaughtErrorReporter(nullptr);
    EXPECT_FALSE(sheet.busy());
    EXPECT_FALSE(sheet.hasError());
    EXPECT_EQ(sheet.resultsValue().size(), 1);
}

TEST_F(SubtitleSearch, AChosenHitFinishesTheSheetWithItsFile) {
    service.hits = {{7, QStringLiteral("A"), 9}, {8, QStringLiteral("B"), 1}};
    SubtitleSearchState& sheet = make(QStringLiteral("movie"));
    runTask(sheet.startTask());
    QSignalSpy finished(&sheet, &SubtitleSearchState::finished);
    // The argument is a row, not a file id: row 1 is the hit with id 8.
    runTask(sheet.downloadTask(1));
    EXPECT_EQ(service.downloads, QList<qint64>{8});
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toString(), QStringLiteral("/cache/subtitles/8-x.srt"));
}

TEST_F(SubtitleSearch, AFailedDownloadShowsItsReasonAndStaysOpen) {
    service.hits = {{7, QStringLiteral("A"), 9}};
    SubtitleSearchState& sheet = make(QStringLiteral("movie"));
    runTask(sheet.startTask());
    QSignalSpy finished(&sheet, &SubtitleSearchState::finished);
    service.downloadError = SubtitleError::badKey;
    runTask(sheet.downloadTask(0));
    // The signal would end the sheet, so after a failure it must not come; the hits stay for
    // another try.
    EXPECT_EQ(finished.size(), 0);
    EXPECT_EQ(sheet.errorText(), QStringLiteral("OpenSubtitles rejected the API key"));
    EXPECT_FALSE(sheet.busy());
    EXPECT_EQ(sheet.resultsValue().size(), 1);
}

TEST_F(SubtitleSearch, ADownloadFinishingAfterTheSheetClosedGivesNothing) {
    service.hits = {{7, QStringLiteral("A"), 9}};
    SubtitleSearchState& sheet = make(QStringLiteral("movie"));
    runTask(sheet.startTask());
    QSignalSpy finished(&sheet, &SubtitleSearchState::finished);
    service.hold = PlayerReply<void>();
    sheet.choose(0);
    testing_support::waitUntil([&] { return sheet.busy(); });
    // Closed while the download still waits; the download then runs to its end, but its path must
    // not be sent on.
    sheet.close();
    release();
    EXPECT_EQ(finished.size(), 0);
}

TEST_F(SubtitleSearch, ASearchOutlivingItsSheetTouchesNothing) {
    SubtitleSearchState& sheet = make(QStringLiteral("movie"));
    runTask(sheet.startTask());
    service.hold = PlayerReply<void>();
    sheet.search();
    // The search must have reached the service before the state goes, or there would be nothing
    // left to outlive it.
    testing_support::waitUntil([&] { return service.searches.size() == 2; });
    state.reset();
    // The service lives on, since the resumed search still reads its fields.
    service.hold->succeed();
    // Its continuation runs with the sheet gone (ASan would report a touch).
    testing_support::waitUntil([] { return false; }, std::chrono::milliseconds(50));
}

} // namespace
} // namespace player_test
