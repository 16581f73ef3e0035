/*
 * Runs ProbeCache scans against a cache file in a temporary folder, with a scripted prober
 * standing in for the host. A scan passes found files to details, which reuses stored entries
 * whose size and time match, asks the prober about the rest and saves what it learned. The tests
 * read the outcome from the prober's recorded calls, the cache's entries and save count, and the
 * file on disk. Many of them scan twice, or open a second cache on the same file, to show what was
 * remembered.
 */
#include "app/library/scan/probe_cache.h"

#include "app/library/scan/desktop_media.h"

#include "support/case_name.h"
#include "support/run_task.h"
#include "tests/app/library/file_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include <ostream>
#include <sys/stat.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::runTask;

namespace {

// Test cases print as their name (in test listings and failure messages).
template <typename Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// A prober that records its calls and answers every path with its duration from a table, in
// one of the ways a host can answer.
struct CountingProber {
    // Throw fails the call, Null answers with one null in place of a list, and Short leaves out
    // the answer for the last path.
    enum class Mode { Answer, Throw, Null, Short };
    Mode mode = Mode::Answer;
    QList<QStringList> calls;
    // A path missing from this table is answered with null, as a file the host could not read.
    QHash<QString, qint64> durations;

    ProbeCache::Prober prober() {
        // The lambda is not a coroutine itself. It forwards to answer, whose frame holds its own
        // paths and the pointer to this prober, so the lambda may be destroyed before the task
        // ends, but the prober may not.
        return [this](QStringList paths) -> QCoro::Task<engine::EncodableValue> {
            return answer(std::move(paths));
        };
    }

    QCoro::Task<engine::EncodableValue> answer(QStringList paths) {
        // Recorded before the mode is looked at, so failed calls count as calls too.
        calls.append(paths);
        if (mode == Mode::Throw) {
            // Thrown inside a coroutine, so the exception is stored in the task and reaches the
            // caller when it awaits the result.
            throw std::runtime_error("host gone");
        }
        if (mode == Mode::Null) {
            co_return engine::EncodableValue();
        }
        engine::EncodableList list;
        // With three paths, Short gives two answers, for the first two paths. Answers are matched
        // to paths by position, which is why an unreadable file still takes a null slot below.
        const qsizetype count = mode == Mode::Short ? paths.size() - 1 : paths.size();
        for (qsizetype i = 0; i < count; ++i) {
            if (durations.contains(paths[i])) {
                engine::EncodableMap map;
                map.insert(QStringLiteral("duration"),
                           engine::EncodableValue::integer(durations.value(paths[i])));
                list.emplace_back(std::move(map));
            } else {
                list.emplace_back(); // unreadable: null
            }
        }
        co_return list;
    }

    // Sums over all recorded calls, so a path asked about twice counts twice unless calls was
    // cleared in between.
    qsizetype probedPaths() const {
        qsizetype total = 0;
        for (const QStringList& call : calls) {
            total += call.size();
        }
        return total;
    }

    QList<qsizetype> batchSizes() const {
        QList<qsizetype> sizes;
        for (const QStringList& call : calls) {
            sizes.append(call.size());
        }
        return sizes;
    }
};

class ProbeCacheTest : public ::testing::Test {
protected:
    QString cacheFile() const { return QDir(dir_.path()).filePath(QStringLiteral("cache.json")); }

    // Found files in one folder, named 0.mp4, 1.mp4, ... of size 10 and time 1000.
    QList<FoundFile> files(int count, const QString& folder = QStringLiteral("/v")) {
        QList<FoundFile> found;
        for (int i = 0; i < count; ++i) {
            const QString path = folder + QStringLiteral("/%1.mp4").arg(i);
            found.append({path, 10, 1000});
            // Registers an answer for each file as well, so the duration tells which file it
            // belongs to: /v/129.mp4 gets 1129.
            prober_.durations.insert(path, 1000 + i);
        }
        return found;
    }

    QHash<QString, ProbeDetails> details(ProbeCache& cache, const QList<FoundFile>& found) {
        // Passes the video extensions as the kinds that may be pruned. Tests that want no pruning
        // call cache.details themselves with std::nullopt.
        return runTask(cache.details(found, prober_.prober(), DesktopMedia::videoExtensions()));
    }

    static qint64 durationOf(const ProbeDetails& details) {
        // A missing duration reads as 0, which differs from every duration the tests put in the
        // table.
        return details.value(QStringLiteral("duration")).toLongLong();
    }

    // Identity of the file on disk: a rewrite (atomic rename) gives a new inode.
    ino_t inodeOf(const QString& path) const {
        // The struct keyword is needed because stat names both the type and the function. A file
        // that cannot be examined gives 0.
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
    }

    QTemporaryDir dir_;
    // Shared by all caches of one test, so its calls add up across scans until they are cleared.
    CountingProber prober_;
};

TEST_F(ProbeCacheTest, NewFilesAreProbedInBatchesOfSixtyFourOneCallAtATime) {
    ProbeCache cache(cacheFile());
    const auto found = files(130);
    const auto result = details(cache, found);
    // 130 files fill two batches of 64 and leave 2 for the last one.
    EXPECT_THAT(prober_.batchSizes(), ElementsAre(64, 64, 2));
    ASSERT_EQ(result.size(), 130);
    EXPECT_EQ(durationOf(result.value(QStringLiteral("/v/129.mp4"))), 1129);
    EXPECT_EQ(cache.entries().size(), 130);
}

TEST_F(ProbeCacheTest, AnUnchangedRescanAsksNothingAndWritesNothing) {
    const auto found = files(3);
    {
        // The scope ends the first cache before a second one opens the same file, so the second
        // scan can only know what was written to disk.
        ProbeCache cache(cacheFile());
        details(cache, found);
        EXPECT_EQ(cache.saveCount(), 1);
    }
    // The inode is compared as well as the time, since a quick rewrite could leave the same
    // timestamp but would replace the file.
    const ino_t written = inodeOf(cacheFile());
    const QDateTime writtenAt = QFileInfo(cacheFile()).lastModified();
    prober_.calls.clear();

    ProbeCache reloaded(cacheFile());
    const auto result = details(reloaded, found);
    EXPECT_THAT(prober_.calls, IsEmpty());
    EXPECT_EQ(durationOf(result.value(QStringLiteral("/v/2.mp4"))), 1002);
    EXPECT_EQ(reloaded.saveCount(), 0);
    EXPECT_EQ(inodeOf(cacheFile()), written);
    EXPECT_EQ(QFileInfo(cacheFile()).lastModified(), writtenAt);
}

struct ChangeCase {
    const char* name;
    qint64 size;
    qint64 modifiedMs;
};

// ProbeCacheTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class ProbeCacheChangeTest : public ProbeCacheTest,
                             public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ProbeCacheChangeTest, AFileWhoseSizeOrTimeChangedIsProbedAgainAndReplaced) {
    ProbeCache cache(cacheFile());
    QList<FoundFile> found{{QStringLiteral("/v/a.mp4"), 100, 5}};
    prober_.durations.insert(found[0].path, 1);
    details(cache, found);
    // The table answers 1 for the first scan and 2 for the second, so the duration in the result
    // shows which probe it came from.
    prober_.durations.insert(found[0].path, 2);
    found[0].size = GetParam().size;
    found[0].modifiedMs = GetParam().modifiedMs;

    const auto result = details(cache, found);
    // One call for each scan. A reused entry would have left this at 1.
    EXPECT_EQ(prober_.calls.size(), 2);
    EXPECT_EQ(durationOf(result.value(found[0].path)), 2);
    EXPECT_EQ(cache.entries().value(found[0].path).size, GetParam().size);
}

// The first scan stores size 100 and time 5, and each row changes just one of them, so either
// difference alone must cause a new probe.
const ChangeCase kChangeCases[] = {
    {"Size", 101, 5},
    {"ModificationTime", 100, 6},
};
INSTANTIATE_TEST_SUITE_P(Changes, ProbeCacheChangeTest, ::testing::ValuesIn(kChangeCases),
                         testing_support::CaseName{});

struct StoredCase {
    const char* name;
    const char* entry; // the JSON value stored for /v/a.mp4 (size 100, time 5)
    bool reused;
};

class ProbeCacheStoredTest : public ProbeCacheTest,
                             public ::testing::WithParamInterface<StoredCase> {};

TEST_P(ProbeCacheStoredTest, OnlyAWellFormedMatchingEntryIsReused) {
    media_test::makeFile(cacheFile(), QByteArray("{\"/v/a.mp4\":") + GetParam().entry + "}");
    ProbeCache cache(cacheFile());
    // Differs from the 3 stored in the ThreeElements row, so a probed answer cannot be mistaken
    // for a stored one.
    prober_.durations.insert(QStringLiteral("/v/a.mp4"), 7);
    const auto result = details(cache, {{QStringLiteral("/v/a.mp4"), 100, 5}});
    // The prober stays unasked exactly when the stored entry was usable.
    EXPECT_EQ(prober_.calls.isEmpty(), GetParam().reused);
    if (!GetParam().reused) {
        EXPECT_EQ(durationOf(result.value(QStringLiteral("/v/a.mp4"))), 7);
    }
}

// The file is valid JSON in every row, so a malformed entry costs only itself. A size written as
// 100.0 is refused although its value matches, while elements after the third are tolerated.
const StoredCase kStoredCases[] = {
    {"ThreeElements", "[100,5,{\"duration\":3}]", true},
    {"MoreElements", "[100,5,{},\"later\"]", true},
    {"TwoElements", "[100,5]", false},
    {"DetailsNotAnObject", "[100,5,[1]]", false},
    {"SizeWrittenAsFraction", "[100.0,5,{}]", false},
    {"NotAnArray", "{\"size\":100}", false},
};
INSTANTIATE_TEST_SUITE_P(Entries, ProbeCacheStoredTest, ::testing::ValuesIn(kStoredCases),
                         testing_support::CaseName{});

struct FailureCase {
    const char* name;
    CountingProber::Mode mode;
    qsizetype cached; // of 3 files
};

class ProbeCacheFailureTest : public ProbeCacheTest,
                              public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ProbeCacheFailureTest, AFailedOrIncompleteAnswerIsNotCachedAsNothingKnown) {
    ProbeCache cache(cacheFile());
    const auto found = files(3);
    prober_.mode = GetParam().mode;
    // The Throw row shows that a failing prober does not make details fail: the scan completes and
    // still has a result for each of the three files.
    const auto result = details(cache, found);
    EXPECT_EQ(result.size(), 3);
    EXPECT_EQ(cache.entries().size(), GetParam().cached);

    // Asked again next time, and then known.
    prober_.mode = CountingProber::Mode::Answer;
    prober_.calls.clear();
    const auto again = details(cache, found);
    // Only the files left uncached are asked about again: 3 - 2 = 1 after a short answer, 3 - 0 =
    // 3 after a failed call or a null one.
    EXPECT_EQ(prober_.probedPaths(), 3 - GetParam().cached);
    // /v/2.mp4 is the last of the three, the one a short answer leaves out.
    EXPECT_EQ(durationOf(again.value(QStringLiteral("/v/2.mp4"))), 1002);
}

const FailureCase kFailureCases[] = {
    {"CallFails", CountingProber::Mode::Throw, 0},
    {"NullAnswer", CountingProber::Mode::Null, 0},
    {"ShortAnswer", CountingProber::Mode::Short, 2},
};
INSTANTIATE_TEST_SUITE_P(Failures, ProbeCacheFailureTest, ::testing::ValuesIn(kFailureCases),
                         testing_support::CaseName{});

// The path is not in the prober's table, so its slot in the list is null. Unlike a null in place
// of the whole list, this is a definite answer and is stored with empty details.
TEST_F(ProbeCacheTest, AFileTheHostCouldNotReadIsCachedAsNothingKnown) {
    ProbeCache cache(cacheFile());
    const QList<FoundFile> found{{QStringLiteral("/v/broken.mp4"), 1, 1}};
    details(cache, found);
    // Asserted first because value() on a missing path would also give empty details.
    ASSERT_TRUE(cache.entries().contains(found[0].path));
    EXPECT_TRUE(cache.entries().value(found[0].path).details.isEmpty());
    details(cache, found);
    EXPECT_EQ(prober_.calls.size(), 1);
}

TEST_F(ProbeCacheTest, ProbingPrunesGoneFilesOfTheSameKindInTheScannedFoldersOnly) {
    media_test::makeFile(cacheFile(), R"({
        "/v/gone.mp4": [1, 1, {}],
        "/v/song.mp3": [1, 1, {}],
        "/v/kept.mp4": [10, 1000, {}],
        "/other/gone.mp4": [1, 1, {}]
    })");
    ProbeCache cache(cacheFile());
    // The new file is what triggers probing, and pruning happens only then. /v/gone.mp4 is
    // dropped, /v/song.mp3 stays because it is not a video, and /other/gone.mp4 stays because its
    // folder was not scanned.
    prober_.durations.insert(QStringLiteral("/v/new.mp4"), 1);
    details(cache,
            {{QStringLiteral("/v/kept.mp4"), 10, 1000}, {QStringLiteral("/v/new.mp4"), 1, 1}});

    QStringList keys = cache.entries().keys();
    // Sorted so that the comparison does not depend on the container's order of keys.
    keys.sort();
    EXPECT_THAT(keys, ElementsAre(QStringLiteral("/other/gone.mp4"), QStringLiteral("/v/kept.mp4"),
                                  QStringLiteral("/v/new.mp4"), QStringLiteral("/v/song.mp3")));
}

TEST_F(ProbeCacheTest, AScanThatProbesNothingLeavesGoneFilesCached) {
    media_test::makeFile(cacheFile(), R"({"/v/gone.mp4": [1, 1, {}], "/v/a.mp4": [10, 1000, {}]})");
    ProbeCache cache(cacheFile());
    // Size 10 and time 1000 match the stored entry, so nothing is probed. Without probing nothing
    // is pruned or saved, even though /v/gone.mp4 was not found.
    details(cache, {{QStringLiteral("/v/a.mp4"), 10, 1000}});
    EXPECT_TRUE(cache.entries().contains(QStringLiteral("/v/gone.mp4")));
    EXPECT_EQ(cache.saveCount(), 0);
}

TEST_F(ProbeCacheTest, WithoutPruneExtensionsNothingIsPruned) {
    media_test::makeFile(cacheFile(), R"({"/v/sibling.mp4": [1, 1, {}]})");
    ProbeCache cache(cacheFile());
    // The scan does probe /v/one.mp4, in the same folder as the sibling, so the missing extensions
    // are the only reason the sibling survives.
    runTask(cache.details({{QStringLiteral("/v/one.mp4"), 1, 1}}, prober_.prober(), std::nullopt));
    EXPECT_TRUE(cache.entries().contains(QStringLiteral("/v/sibling.mp4")));
}

struct DamageCase {
    const char* name;
    const char* content;
};

class ProbeCacheDamageTest : public ProbeCacheTest,
                             public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ProbeCacheDamageTest, ADamagedFileIsKeptAsideAndTheCacheRebuilt) {
    const QByteArray damaged(GetParam().content);
    media_test::makeFile(cacheFile(), damaged);
    ProbeCache cache(cacheFile());
    details(cache, files(2));

    ASSERT_FALSE(cache.damagedCopy().isEmpty());
    QFile aside(cache.damagedCopy());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    // The copy must match the original byte for byte, including the empty file.
    EXPECT_EQ(aside.readAll(), damaged);
    EXPECT_EQ(prober_.calls.size(), 1);

    // A second cache on the same path shows that the rebuilt file is readable and no longer
    // reported as damaged.
    ProbeCache rebuilt(cacheFile());
    runTask(rebuilt.load());
    EXPECT_EQ(rebuilt.entries().size(), 2);
    EXPECT_TRUE(rebuilt.damagedCopy().isEmpty());
}

// A file of zero length counts as damaged, and so does valid JSON whose top level is not an object
// or is followed by more text.
const DamageCase kDamageCases[] = {
    {"NotJson", "not json at all"},
    {"Truncated", "{\"/v/0.mp4\": [10, 1000, {\"dura"},
    {"TopLevelArray", "[1, 2, 3]"},
    {"TopLevelText", "\"text\""},
    {"Empty", ""},
    {"TrailingGarbage", "{} {}"},
};
INSTANTIATE_TEST_SUITE_P(Damage, ProbeCacheDamageTest, ::testing::ValuesIn(kDamageCases),
                         testing_support::CaseName{});

TEST_F(ProbeCacheTest, SavingLeavesOnlyTheCacheFileBehind) {
    ProbeCache cache(cacheFile());
    details(cache, files(5));
    runTask(cache.flush());
    // Hidden files are listed too, so a temporary file with a leading dot would also be noticed.
    EXPECT_THAT(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
                ElementsAre(QStringLiteral("cache.json")));
}

TEST_F(ProbeCacheTest, TheFileKeepsPathsAndTheKindOfEveryNumber) {
    const QString path = QStringLiteral("/Vidéos/日本/Clip \"1\".mkv");
    {
        ProbeCache cache(cacheFile());
        // This coroutine lambda captures nothing, so it has no captured state that could be gone
        // when its body resumes.
        auto prober = [](QStringList) -> QCoro::Task<engine::EncodableValue> {
            engine::EncodableMap map;
            map.insert(QStringLiteral("duration"), engine::EncodableValue::integer(1500));
            map.insert(QStringLiteral("ratio"), 1.0);
            map.insert(QStringLiteral("title"), QStringLiteral("Ünïcode"));
            // JSON keys are text, so the number 7 must come back as the key "7".
            map.insert(7, QStringLiteral("key was a number"));
            engine::EncodableList list;
            list.emplace_back(std::move(map));
            co_return list;
        };
        runTask(cache.details({{path, 1, 2}}, prober, std::nullopt));
        // Waits for the cache's writing to finish before the file is opened below.
        runTask(cache.flush());
    }
    QFile file(cacheFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto json = nlohmann::ordered_json::parse(file.readAll().toStdString());
    ASSERT_TRUE(json.contains(path.toStdString()));
    // Index 2 is the details object, after size and time. The ratio 1.0 must keep its fraction in
    // the text, or it would read back as an integer.
    EXPECT_TRUE(json[path.toStdString()][2]["ratio"].is_number_float());

    ProbeCache reloaded(cacheFile());
    runTask(reloaded.load());
    const ProbeDetails details = reloaded.entries().value(path).details;
    EXPECT_EQ(details.value(QStringLiteral("duration")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(details.value(QStringLiteral("ratio")).typeId(), QMetaType::Double);
    EXPECT_EQ(details.value(QStringLiteral("title")).toString(), QStringLiteral("Ünïcode"));
    EXPECT_EQ(details.value(QStringLiteral("7")).toString(), QStringLiteral("key was a number"));
}

TEST_F(ProbeCacheTest, WithoutAFileTheCacheLivesInMemory) {
    // Braces are needed here: with parentheses, cache(QString()) would declare a function. The
    // empty path means there is no file to load or save.
    ProbeCache cache{QString()};
    const auto found = files(2);
    details(cache, found);
    details(cache, found);
    // The second scan is answered from the entries in memory, so only the first one asks the
    // prober.
    EXPECT_EQ(prober_.calls.size(), 1);
    EXPECT_EQ(cache.saveCount(), 0);
    EXPECT_THAT(QDir(dir_.path()).entryList(QDir::Files), IsEmpty());
}

TEST_F(ProbeCacheTest, ConcurrentLoadsReadTheFileOnce) {
    media_test::makeFile(cacheFile(), R"({"/v/a.mp4": [1, 1, {"duration": 5}]})");
    ProbeCache cache(cacheFile());
    // Both loads are started before either is awaited, so the second may begin while the first is
    // still under way. Awaiting them in turn would not test the overlap.
    auto first = cache.load();
    auto second = cache.load();
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_TRUE(cache.isLoaded());
    EXPECT_EQ(cache.entries().size(), 1);
}

} // namespace
