#pragma once

// The fixture of the store tests: a temporary preferences store, a clock the test sets, and ways
// to put raw values in, read them back raw from the database file, and count commits.

#include "app/library/stores/hidden_folders_store.h"
#include "app/platform/preferences.h"
#include "app/stores/store_clock.h"

#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace store_test {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// A row of the preferences table as stored: its type name and its value as text.
struct RawRow {
    QString type;
    QString value;
};

// Reads the row of the key straight from the database file, bypassing Preferences.
std::optional<RawRow> rawRow(const QString& path, const QString& key);

// Parses a JSON text (a test failure and null when it is not JSON).
Json parse(const QString& text);

class StoreTest : public ::testing::Test {
protected:
    static constexpr std::chrono::milliseconds kStart{1'700'000'000'000};

    void SetUp() override;
    void TearDown() override;

    Preferences& prefs() { return m_prefs.store(); }
    std::optional<RawRow> raw(const QString& key) { return rawRow(m_prefs.path(), key); }
    // The stored text of a JSON key, parsed.
    Json stored(const QString& key);
    void setText(const QString& key, const char* utf8);

    void setNow(std::chrono::milliseconds sinceEpoch) { m_now = StoreClock::TimePoint(sinceEpoch); }
    void advance(std::chrono::milliseconds by) { m_now += by; }
    qint64 nowMs() const;

    // From now on every commit is counted; the `refuse` ones (1-based) are refused.
    void countCommits(std::vector<int> refuse = {});
    int commits() const { return m_commits; }

    template <class T> T run(QCoro::Task<T> task) {
        return testing_support::runTask(std::move(task));
    }
    void run(QCoro::Task<void> task) { testing_support::runTask(std::move(task)); }

private:
    testing_support::TemporaryPreferences m_prefs;
    StoreClock::TimePoint m_now{kStart};
    int m_commits = 0;
};

} // namespace store_test
