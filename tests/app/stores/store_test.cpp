/*
 * Gives the store tests control over time and commits, and a view of the database that does not
 * depend on Preferences. SetUp points the store clock at the fixture's own time, and TearDown
 * takes out the hooks that tests install, so none carries over into the next test. The raw reader
 * opens its own read-only SQLite connection for each call.
 */
#include "store_test.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace store_test {

std::optional<RawRow> rawRow(const QString& path, const QString& key) {
    sqlite3* handle = nullptr;
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed as
        // well.
        sqlite3_close(handle);
        ADD_FAILURE() << "cannot open " << file.constData();
        return std::nullopt;
    }
    // Declared before the statement so that it is destroyed after it: sqlite3_close refuses to
    // close a connection that still has an unfinalized statement.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(handle, &sqlite3_close);
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db.get(), "SELECT type, value FROM preferences WHERE key = ?", -1, &raw,
                       nullptr);
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, &sqlite3_finalize);
    if (!statement) {
        ADD_FAILURE() << "no preferences table: " << sqlite3_errmsg(db.get());
        return std::nullopt;
    }
    const QByteArray name = key.toUtf8();
    sqlite3_bind_text(statement.get(), 1, name.constData(), static_cast<int>(name.size()),
                      SQLITE_TRANSIENT);
    // A missing row is a normal answer and not a test failure, so the caller decides what it
    // means.
    if (sqlite3_step(statement.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    const auto column = [&](int index) {
        // The text is fetched before its size, because sqlite3_column_text may convert the value
        // and the byte count must describe the converted text.
        const auto* text =
            reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), index));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement.get(), index));
    };
    return RawRow{column(0), column(1)};
}

Json parse(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    Json json = Json::parse(utf8.cbegin(), utf8.cend(), nullptr, false);
    if (json.is_discarded()) {
        ADD_FAILURE() << "not JSON: " << utf8.constData();
        return nullptr;
    }
    return json;
}

void StoreTest::SetUp() {
    // The lambda holds a pointer to this fixture, so TearDown must remove it before the fixture is
    // destroyed.
    StoreClock::setSourceForTesting([this] { return m_now; });
}

void StoreTest::TearDown() {
    StoreClock::setSourceForTesting({});
    HiddenFoldersStore::setKeyDerivationForTesting({});
    prefs().setFailureInjector({});
}

Json StoreTest::stored(const QString& key) {
    const auto text = prefs().getString(key);
    if (!text) {
        ADD_FAILURE() << "no text under " << key.toStdString();
        return nullptr;
    }
    return parse(*text);
}

void StoreTest::setText(const QString& key, const char* utf8) {
    ASSERT_TRUE(prefs().setString(key, QString::fromUtf8(utf8)));
}

qint64 StoreTest::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_now.time_since_epoch()).count();
}

void StoreTest::countCommits(std::vector<int> refuse) {
    m_commits = 0;
    prefs().setFailureInjector([this, refuse = std::move(refuse)](const auto&) {
        // The count rises before the look-up, which makes the numbers 1-based: with {1} the first
        // commit is refused and the second passes. Refused commits are counted too.
        ++m_commits;
        return std::find(refuse.begin(), refuse.end(), m_commits) != refuse.end();
    });
}

} // namespace store_test
