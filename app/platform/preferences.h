#pragma once

// The key-value preferences store: one SQLite file, one row per key with its type.
//
// Preferences owns one SQLite connection, the prepared statements on it and an in-memory copy of
// every key (the cache). Reads come from the cache; before each read and each write the store asks
// SQLite whether another connection (another process, or a second Preferences on the same file)
// committed since, and reloads the cache if so. Every write is its own transaction (a batch of
// writes is one transaction) and returns only once committed.
//
// Thread: not thread-safe. One instance lives on the thread that opened it, the UI thread in the
// application; writes are short and synchronous.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

using PreferenceValue = std::variant<bool, qint64, double, QString, QStringList>;

// One change of a batch: a value to store under the key, or nullopt to remove the key.
struct PreferenceWrite {
    QString key;
    std::optional<PreferenceValue> value;
};

class Preferences {
public:
    // Never null. A damaged file (not a database, failing its check, another schema) is renamed
    // aside with a ".damaged-<timestamp>" suffix, together with its journal files, and a fresh
    // empty store is created in its place. A path that cannot be opened (or a file written by a
    // newer version of the program, left untouched) gives a store that lives in memory only.
    static std::unique_ptr<Preferences> open(const QString& path);
    // The file in the application's configuration folder.
    static QString defaultPath();

    // The store installed by setInstance; aborts when none is installed.
    static Preferences& instance();
    // Installs the store that instance() returns (not owning; nullptr uninstalls).
    static void setInstance(Preferences* preferences);
    // The installed store, or nullptr.
    static Preferences* installed();

    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    bool contains(const QString& key) const;
    // Each typed getter answers nullopt when the key is absent or holds another type.
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    std::optional<PreferenceValue> get(const QString& key) const;
    // Every stored key, sorted.
    QStringList keys() const;

    // Each write returns true once committed; on failure it returns false and changes nothing.
    bool setBool(const QString& key, bool value);
    bool setInt(const QString& key, qint64 value);
    bool setDouble(const QString& key, double value);
    bool setString(const QString& key, const QString& value);
    bool setStringList(const QString& key, const QStringList& value);
    bool set(const QString& key, const PreferenceValue& value);
    // Removing an absent key succeeds.
    bool remove(const QString& key);
    // Removes a value that must leave no copy in the files (a secret that moved elsewhere): the
    // write-ahead log is folded into the file and emptied after the removal, which overwrote the
    // value's old place (every removal does). False when the removal failed or another
    // connection kept the log from being emptied (the key is gone then all the same).
    bool removeSecret(const QString& key);
    // All the writes in one transaction, applied in order (a later write of a key wins): true when
    // all were committed, false and nothing changed otherwise.
    bool commit(const std::vector<PreferenceWrite>& writes);

    // The path given to open(), also when the store fell back to memory.
    QString path() const;
    // True when open() set a damaged file aside and started this store fresh.
    bool wasRecovered() const;
    // False when the store lives in memory only (the file could not be opened).
    bool isPersistent() const;

    // Test seam: called inside every write transaction just before it commits; answering true
    // makes that commit fail and roll back like a refused write of the storage. Empty removes it.
    using FailureInjector = std::function<bool(const std::vector<PreferenceWrite>& writes)>;
    void setFailureInjector(FailureInjector injector);

private:
    struct DatabaseCloser {
        void operator()(sqlite3* db) const noexcept;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const noexcept;
    };
    using DatabaseHandle = std::unique_ptr<sqlite3, DatabaseCloser>;
    using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    enum class OpenResult { Opened, Damaged, Unavailable };
    struct OpenOutcome {
        OpenResult result;
        QString reason;
    };

    explicit Preferences(QString path);

    OpenOutcome openFile();
    bool openInMemory();
    OpenOutcome prepareSchema();
    OpenOutcome lastFailure() const;
    bool prepareStatements();
    void closeDatabase();

    StatementHandle prepare(const char* sql) const;
    bool runStatement(const char* sql);
    bool reloadCache() const;
    bool refreshIfChanged() const;

    QString m_path;
    bool m_recovered = false;
    bool m_persistent = false;
    FailureInjector m_injector;

    // Declared before the statements so that they are finalized first.
    DatabaseHandle m_db;
    StatementHandle m_dataVersion;
    StatementHandle m_selectAll;
    StatementHandle m_upsert;
    StatementHandle m_delete;
    StatementHandle m_begin;
    StatementHandle m_commit;
    StatementHandle m_rollback;

    // Refreshed from const readers when another connection changed the file.
    mutable QHash<QString, PreferenceValue> m_cache;
    mutable std::optional<qint64> m_knownDataVersion;
};
