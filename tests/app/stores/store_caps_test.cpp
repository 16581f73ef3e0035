// Every capped store keeps its newest entries and lets the one saved longest ago fall off first.

#include "app/library/stores/recent_store.h"
#include "app/library/stores/video_memory_store.h"
#include "app/network/stream_history_store.h"
#include "app/network/stream_progress_store.h"
#include "app/stores/preference_keys.h"
#include "app/stores/stored_value.h"

#include "store_cases.h"
#include "store_test.h"

#include "support/case_name.h"

namespace store_test {
namespace {

struct CapCase {
    const char* name;
    int cap;
    // Saves entry n (the store's clock moves on between saves).
    std::function<QCoro::Task<void>(QString id)> save;
    std::function<bool(const QString& id)> holds;
    // How many entries the store holds.
    std::function<int()> count;
};

// Ids whose alphabetical order is the reverse of their save order, so a store that evicts by
// name rather than by save order fails.
QString entryId(int n) {
    return QStringLiteral("http://host.example/%1").arg(9999 - n);
}

// The number of members of a stored JSON object.
int members(const QString& key) {
    return static_cast<int>(StoredValue::readJson(key, StoredValue::Kind::Object).value.size());
}

std::vector<CapCase> capCases() {
    return {
        {"RecentVideos", RecentStore::kMaxEntries,
         [](QString id) { return RecentStore::recordOpened(id, id); },
         [](const QString& id) { return RecentStore::progressFor(id).has_value(); },
         [] { return static_cast<int>(RecentStore::all().size()); }},
        {"StreamProgress", StreamProgressStore::kMaxAddresses,
         [](QString id) { return StreamProgressStore::save(id, 1, 2); },
         [](const QString& id) { return StreamProgressStore::progressFor(id).has_value(); },
         [] { return members(PreferenceKeys::streamProgress); }},
        {"UnpinnedStreams", StreamHistoryStore::kMaxUnpinned,
         [](QString id) { return StreamHistoryStore::add(id); },
         [](const QString& id) {
             const auto entries = StreamHistoryStore::entries();
             return std::any_of(entries.cbegin(), entries.cend(),
                                [&](const StreamEntry& e) { return e.url == id; });
         },
         [] { return static_cast<int>(StreamHistoryStore::entries().size()); }},
        {"VideoChoices", VideoMemoryStore::kMaxChoices,
         [](QString id) { return VideoMemoryStore::setAudioTrack(id, QStringLiteral("1")); },
         [](const QString& id) { return VideoMemoryStore::choicesFor(id).audioTrack.has_value(); },
         [] { return members(PreferenceKeys::videoChoices); }},
    };
}

class StoreCap : public StoreTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(StoreCap, OneMoreThanTheCapEvictsTheEntrySavedLongestAgo) {
    const CapCase& store = GetParam();
    for (int n = 0; n <= store.cap; ++n) {
        advance(1s);
        run(store.save(entryId(n)));
    }
    EXPECT_EQ(store.count(), store.cap);
    EXPECT_FALSE(store.holds(entryId(0)));
    EXPECT_TRUE(store.holds(entryId(1)));
    EXPECT_TRUE(store.holds(entryId(store.cap)));
}

TEST_P(StoreCap, SavingTheOldestAgainSavesItFromEviction) {
    const CapCase& store = GetParam();
    for (int n = 0; n < store.cap; ++n) {
        advance(1s);
        run(store.save(entryId(n)));
    }
    advance(1s);
    run(store.save(entryId(0)));
    advance(1s);
    run(store.save(entryId(store.cap)));
    EXPECT_EQ(store.count(), store.cap);
    EXPECT_TRUE(store.holds(entryId(0)));
    EXPECT_FALSE(store.holds(entryId(1)));
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreCap, ::testing::ValuesIn(capCases()),
                         testing_support::CaseName{});

} // namespace
} // namespace store_test
