#include "app/platform/preferences.h"

#include "app/platform/preference_row.h"
#include "app/platform/preferences_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <sqlite3.h>

#include <cstring>

using preference_row::bindValue;
using preference_row::decodeRow;
using preferences_file::companionSuffixes;
using preferences_file::createPrivateFile;
using preferences_file::hasDatabaseHeader;
using preferences_file::pathExists;
using preferences_file::removeForeignAccess;
using preferences_file::setAside;

namespace {
Q_LOGGING_CATEGORY(lcPreferences, "vexalune.preferences")

using namespace Qt::StringLiterals;

// "VXLP": tells our file from any other SQLite database.
constexpr int kApplicationId = 0x56584C50;
constexpr int kSchemaVersion = 1;
// Another process writes only a few rows at a time; waiting longer would only stall the UI.
constexpr int kBusyTimeoutMs = 1000;

// A rowid table rather than WITHOUT ROWID: large values go to overflow pages, so rewriting one
// key touches only its own pages. STRICT and the CHECK keep a value and its type name in step.
// A NaN double is stored as NULL (SQLite turns NaN into NULL anyway).
constexpr const char* kCreateTable = R"sql(
CREATE TABLE preferences (
    key TEXT PRIMARY KEY NOT NULL,
    type TEXT NOT NULL CHECK (type IN ('bool', 'int', 'double', 'string', 'string_list')),
    value ANY,
    CHECK (CASE type
        WHEN 'bool' THEN typeof(value) = 'integer' AND value IN (0, 1)
        WHEN 'int' THEN typeof(value) = 'integer'
        WHEN 'double' THEN typeof(value) IN ('real', 'null')
        ELSE typeof(value) = 'text'
    END)
) STRICT)sql";

// Pragma values cannot be bound; these are our own constants.
constexpr const char* kSetApplicationId = "PRAGMA application_id = 1448627280";
static_assert(kApplicationId == 1448627280);
constexpr const char* kSetSchemaVersion = "PRAGMA user_version = 1";
static_assert(kSchemaVersion == 1);

constexpr const char* kReadHeader = "SELECT (SELECT application_id FROM pragma_application_id()),"
                                    " (SELECT user_version FROM pragma_user_version()),"
                                    " (SELECT count(*) FROM sqlite_schema)";

Preferences* s_installed = nullptr;

bool isDamageCode(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

QString errorText(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : u"out of memory"_s;
}

// Resets a cached statement when the use ends, so that it never holds a read transaction open
// (which would keep other connections' changes out of sight and block checkpoints).
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : m_statement(statement) {}
    ~StatementUse() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* m_statement;
};

template <typename T> std::optional<T> pick(std::optional<PreferenceValue> value) {
    if (value) {
        if (auto* typed = std::get_if<T>(&*value)) {
            return std::move(*typed);
        }
    }
    return std::nullopt;
}

} // namespace

void Preferences::DatabaseCloser::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

void Preferences::StatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept {
    sqlite3_finalize(statement);
}

Preferences::Preferences(QString path) : m_path(std::move(path)) {}

Preferences::~Preferences() {
    if (s_installed == this) {
        s_installed = nullptr;
    }
}

std::unique_ptr<Preferences> Preferences::open(const QString& path) {
    std::unique_ptr<Preferences> store(new Preferences(path));
    OpenOutcome outcome = store->openFile();
    if (outcome.result == OpenResult::Damaged) {
        store->closeDatabase();
        const QString movedTo = setAside(path);
        if (movedTo.isEmpty()) {
            outcome = {OpenResult::Unavailable,
                       u"it is damaged (%1) and could not be moved aside"_s.arg(outcome.reason)};
        } else {
            qCWarning(lcPreferences).noquote()
                << u"Preferences file %1 is damaged (%2); kept as %3, starting with defaults"_s.arg(
                       path, outcome.reason, movedTo);
            store->m_recovered = true;
            outcome = store->openFile();
        }
    }
    if (outcome.result == OpenResult::Opened) {
        store->m_persistent = true;
    } else {
        qCWarning(lcPreferences).noquote()
            << u"Cannot use the preferences file %1 (%2); preferences are kept in memory only"
               u" and will not be saved"_s.arg(path, outcome.reason);
        store->closeDatabase();
        store->openInMemory();
    }
    return store;
}

QString Preferences::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           u"/preferences.sqlite3"_s;
}

Preferences& Preferences::instance() {
    if (!s_installed) {
        qFatal("Preferences::instance() called before a store was installed");
    }
    return *s_installed;
}

void Preferences::setInstance(Preferences* preferences) {
    s_installed = preferences;
}

Preferences* Preferences::installed() {
    return s_installed;
}

Preferences::OpenOutcome Preferences::openFile() {
    const QFileInfo info(m_path);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            return {OpenResult::Unavailable, u"cannot create the folder"_s};
        }
        // The folder holds the PIN hash and stream credentials: only the user may look inside.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray native = QFile::encodeName(m_path);
    if (!pathExists(m_path)) {
        // SQLite would create the file with 0644; make it first with owner-only access. The WAL
        // and shared-memory files SQLite adds later take the database file's mode.
        createPrivateFile(native);
    } else if (!info.isFile()) {
        return {OpenResult::Unavailable, u"not a regular file"_s};
    } else {
        removeForeignAccess(native);
        for (const QString& suffix : companionSuffixes()) {
            removeForeignAccess(QFile::encodeName(m_path + suffix));
        }
        if (!hasDatabaseHeader(m_path)) {
            // Judged before SQLite opens it: SQLite would first replay and rewrite the journals
            // beside it, which are to be kept as they are.
            return {OpenResult::Damaged, u"not a database file"_s};
        }
    }

    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(native.constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    m_db.reset(raw);
    if (opened != SQLITE_OK) {
        return {isDamageCode(opened) ? OpenResult::Damaged : OpenResult::Unavailable,
                errorText(m_db.get())};
    }
    sqlite3_extended_result_codes(m_db.get(), 1);
    sqlite3_busy_timeout(m_db.get(), kBusyTimeoutMs);
    // A file that is set aside or left for a newer program must keep the content it had: closing
    // would otherwise fold its WAL into it and delete the WAL.
    sqlite3_db_config(m_db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    const auto failure = [this] { return lastFailure(); };

    // Every start: the file is small, and a damaged one must be found before it is used.
    {
        auto check = prepare("PRAGMA quick_check");
        if (!check) {
            return failure();
        }
        if (sqlite3_step(check.get()) != SQLITE_ROW) {
            return failure();
        }
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!verdict || std::strcmp(verdict, "ok") != 0) {
            return {OpenResult::Damaged,
                    u"integrity check: "_s + QString::fromUtf8(verdict ? verdict : "no answer")};
        }
    }

    OpenOutcome schema = prepareSchema();
    if (schema.result != OpenResult::Opened) {
        return schema;
    }
    // Only now that the file is known to be ours may it change: to WAL mode, and checkpointed
    // (its WAL folded in and removed) when the connection closes.
    {
        auto mode = prepare("PRAGMA journal_mode = WAL");
        if (!mode) {
            return failure();
        }
        const int stepped = sqlite3_step(mode.get());
        if (stepped != SQLITE_ROW && stepped != SQLITE_DONE) {
            return failure();
        }
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
        if (stepped != SQLITE_ROW || !name || std::strcmp(name, "wal") != 0) {
            qCWarning(lcPreferences) << "Preferences file" << m_path
                                     << "does not use a write-ahead log; writes are slower";
        }
    }
    // synchronous=NORMAL rather than FULL. In WAL mode a commit is complete once its frames are
    // written into the WAL file; the kernel holds them from then on, so a crash of the process
    // (SIGKILL, abort) loses no acknowledged write. Only a power cut or a kernel crash can drop
    // the latest commits, and even then the file stays consistent, because the WAL is synced
    // before every checkpoint. FULL would add an fsync to every write on the UI thread, which on
    // a busy disk can stall for far longer than a frame.
    // The size limit lets the WAL shrink back after a checkpoint if it once grew large.
    // secure_delete: a removed or replaced value is overwritten where it lay, so a secret that
    // moved elsewhere keeps no copy in the free space of the file.
    if (!runStatement("PRAGMA synchronous = NORMAL") ||
        !runStatement("PRAGMA journal_size_limit = 4194304") ||
        !runStatement("PRAGMA secure_delete = ON")) {
        return failure();
    }

    sqlite3_db_config(m_db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (sqlite3_db_readonly(m_db.get(), "main") == 1) {
        qCWarning(lcPreferences) << "Preferences file" << m_path
                                 << "is read-only; changes will not be saved";
    }
    if (!reloadCache()) {
        return failure();
    }
    return {OpenResult::Opened, {}};
}

Preferences::OpenOutcome Preferences::lastFailure() const {
    const int code = sqlite3_extended_errcode(m_db.get());
    return {isDamageCode(code) ? OpenResult::Damaged : OpenResult::Unavailable,
            errorText(m_db.get())};
}

bool Preferences::openInMemory() {
    m_persistent = false;
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
    m_db.reset(raw);
    sqlite3_extended_result_codes(m_db.get(), 1);
    if (opened != SQLITE_OK || prepareSchema().result != OpenResult::Opened || !reloadCache()) {
        // Nothing is left to fall back to: reads answer nothing and writes fail.
        qCCritical(lcPreferences) << "Cannot create an in-memory preferences store:"
                                  << errorText(m_db.get());
        closeDatabase();
        return false;
    }
    return true;
}

Preferences::OpenOutcome Preferences::prepareSchema() {
    struct Header {
        qint64 applicationId = 0;
        qint64 version = 0;
        qint64 objects = 0;
        bool fresh() const { return applicationId == 0 && version == 0 && objects == 0; }
    };
    const auto failure = [this] { return lastFailure(); };
    const auto readHeader = [this](Header& header) {
        auto statement = prepare(kReadHeader);
        if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) {
            return false;
        }
        header.applicationId = sqlite3_column_int64(statement.get(), 0);
        header.version = sqlite3_column_int64(statement.get(), 1);
        header.objects = sqlite3_column_int64(statement.get(), 2);
        return true;
    };

    Header header;
    if (!readHeader(header)) {
        return failure();
    }
    if (header.fresh()) {
        // Another process may be creating the same file: decide again under the write lock.
        if (!runStatement("BEGIN IMMEDIATE")) {
            return failure();
        }
        bool created = readHeader(header);
        if (created && header.fresh()) {
            created = runStatement(kCreateTable) && runStatement(kSetApplicationId) &&
                      runStatement(kSetSchemaVersion);
            if (created) {
                header = {kApplicationId, kSchemaVersion, 1};
            }
        }
        if (!created || !runStatement("COMMIT")) {
            OpenOutcome outcome = failure();
            runStatement("ROLLBACK");
            return outcome;
        }
    }
    if (header.applicationId != kApplicationId) {
        return {OpenResult::Damaged, u"not a preferences database"_s};
    }
    if (header.version > kSchemaVersion) {
        // Left as it is, for the newer program that wrote it.
        return {OpenResult::Unavailable,
                u"written by a newer version (schema %1)"_s.arg(header.version)};
    }
    if (header.version != kSchemaVersion) {
        return {OpenResult::Damaged, u"unknown schema version %1"_s.arg(header.version)};
    }
    if (!prepareStatements()) {
        const int code = sqlite3_extended_errcode(m_db.get());
        // A missing table or column is a plain error here: the file has another layout.
        if ((code & 0xff) == SQLITE_ERROR || isDamageCode(code)) {
            return {OpenResult::Damaged, u"unexpected layout: "_s + errorText(m_db.get())};
        }
        return failure();
    }
    return {OpenResult::Opened, {}};
}

bool Preferences::prepareStatements() {
    // Stops at the first failure, so that its error stays readable on the connection.
    const auto prepareInto = [this](StatementHandle& handle, const char* sql) {
        handle = prepare(sql);
        return handle != nullptr;
    };
    return prepareInto(m_dataVersion, "PRAGMA data_version") &&
           prepareInto(m_selectAll, "SELECT key, type, value FROM preferences") &&
           prepareInto(m_upsert, "INSERT INTO preferences (key, type, value) VALUES (?1, ?2, ?3)"
                                 " ON CONFLICT (key) DO UPDATE SET type = excluded.type,"
                                 " value = excluded.value") &&
           prepareInto(m_delete, "DELETE FROM preferences WHERE key = ?1") &&
           prepareInto(m_begin, "BEGIN IMMEDIATE") && prepareInto(m_commit, "COMMIT") &&
           prepareInto(m_rollback, "ROLLBACK");
}

void Preferences::closeDatabase() {
    m_dataVersion.reset();
    m_selectAll.reset();
    m_upsert.reset();
    m_delete.reset();
    m_begin.reset();
    m_commit.reset();
    m_rollback.reset();
    m_db.reset();
    m_cache.clear();
    m_knownDataVersion.reset();
}

Preferences::StatementHandle Preferences::prepare(const char* sql) const {
    sqlite3_stmt* raw = nullptr;
    if (!m_db) {
        return {};
    }
    sqlite3_prepare_v3(m_db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    return StatementHandle(raw);
}

bool Preferences::runStatement(const char* sql) {
    auto statement = prepare(sql);
    if (!statement) {
        return false;
    }
    int stepped = SQLITE_ROW;
    while (stepped == SQLITE_ROW) {
        stepped = sqlite3_step(statement.get());
    }
    return stepped == SQLITE_DONE;
}

bool Preferences::reloadCache() const {
    if (!m_dataVersion || !m_selectAll) {
        return false;
    }
    // The version is read before the rows: a commit that lands in between is then seen again
    // at the next check, never missed.
    qint64 version = 0;
    {
        StatementUse use(m_dataVersion.get());
        if (sqlite3_step(m_dataVersion.get()) != SQLITE_ROW) {
            qCWarning(lcPreferences) << "Cannot read the preferences:" << errorText(m_db.get());
            return false;
        }
        version = sqlite3_column_int64(m_dataVersion.get(), 0);
    }
    QHash<QString, PreferenceValue> loaded;
    QStringList unreadable;
    {
        StatementUse use(m_selectAll.get());
        int stepped = SQLITE_ROW;
        while ((stepped = sqlite3_step(m_selectAll.get())) == SQLITE_ROW) {
            const auto* key =
                reinterpret_cast<const char*>(sqlite3_column_text(m_selectAll.get(), 0));
            const int keySize = sqlite3_column_bytes(m_selectAll.get(), 0);
            if (!key) {
                continue;
            }
            const QString name = QString::fromUtf8(key, keySize);
            if (auto value = decodeRow(m_selectAll.get())) {
                loaded.insert(name, std::move(*value));
            } else {
                unreadable.append(name);
            }
        }
        if (stepped != SQLITE_DONE) {
            qCWarning(lcPreferences) << "Cannot read the preferences:" << errorText(m_db.get());
            return false;
        }
    }
    if (!unreadable.isEmpty()) {
        // The rows stay in the file until they are written again; they read as absent.
        qCWarning(lcPreferences) << "Unreadable preference values read as absent:" << unreadable;
    }
    m_cache = std::move(loaded);
    m_knownDataVersion = version;
    return true;
}

bool Preferences::refreshIfChanged() const {
    if (!m_dataVersion) {
        return false;
    }
    qint64 version = 0;
    {
        StatementUse use(m_dataVersion.get());
        if (sqlite3_step(m_dataVersion.get()) != SQLITE_ROW) {
            qCWarning(lcPreferences)
                << "Cannot check the preferences file for changes:" << errorText(m_db.get());
            return false;
        }
        version = sqlite3_column_int64(m_dataVersion.get(), 0);
    }
    if (m_knownDataVersion == version) {
        return true;
    }
    return reloadCache();
}

bool Preferences::commit(const std::vector<PreferenceWrite>& writes) {
    if (writes.empty()) {
        return true;
    }
    if (!m_db || !m_begin) {
        qCWarning(lcPreferences) << "Preferences are unavailable; a write was dropped";
        return false;
    }
    // IMMEDIATE takes the write lock at once, so the transaction cannot fail halfway for want
    // of it.
    {
        StatementUse use(m_begin.get());
        if (sqlite3_step(m_begin.get()) != SQLITE_DONE) {
            qCWarning(lcPreferences)
                << "Cannot start a preferences write:" << errorText(m_db.get());
            return false;
        }
    }
    const auto fail = [this](const QString& why) {
        qCWarning(lcPreferences).noquote() << "Preferences write failed:" << why;
        if (!sqlite3_get_autocommit(m_db.get())) {
            StatementUse use(m_rollback.get());
            sqlite3_step(m_rollback.get());
        }
        return false;
    };
    // Under the write lock the cache is brought up to date with other connections' commits.
    if (!refreshIfChanged()) {
        return fail(errorText(m_db.get()));
    }
    for (const PreferenceWrite& write : writes) {
        const QByteArray key = write.key.toUtf8();
        QByteArray value;
        sqlite3_stmt* statement = write.value ? m_upsert.get() : m_delete.get();
        bool written = false;
        QString error;
        {
            StatementUse use(statement);
            written = sqlite3_bind_text64(statement, 1, key.constData(),
                                          static_cast<sqlite3_uint64>(key.size()), SQLITE_STATIC,
                                          SQLITE_UTF8) == SQLITE_OK &&
                      (!write.value || bindValue(statement, *write.value, value)) &&
                      sqlite3_step(statement) == SQLITE_DONE;
            if (!written) {
                error = errorText(m_db.get());
            }
        }
        if (!written) {
            return fail(u"key "_s + write.key + u": "_s + error);
        }
    }
    if (m_injector && m_injector(writes)) {
        return fail(u"refused by the failure injector"_s);
    }
    bool committed = false;
    QString error;
    {
        StatementUse use(m_commit.get());
        committed = sqlite3_step(m_commit.get()) == SQLITE_DONE;
        if (!committed) {
            error = errorText(m_db.get());
        }
    }
    if (!committed) {
        return fail(error);
    }
    for (const PreferenceWrite& write : writes) {
        if (write.value) {
            m_cache.insert(write.key, *write.value);
        } else {
            m_cache.remove(write.key);
        }
    }
    return true;
}

bool Preferences::contains(const QString& key) const {
    refreshIfChanged();
    return m_cache.contains(key);
}

std::optional<PreferenceValue> Preferences::get(const QString& key) const {
    refreshIfChanged();
    const auto found = m_cache.constFind(key);
    if (found == m_cache.cend()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<bool> Preferences::getBool(const QString& key) const {
    return pick<bool>(get(key));
}

std::optional<qint64> Preferences::getInt(const QString& key) const {
    return pick<qint64>(get(key));
}

std::optional<double> Preferences::getDouble(const QString& key) const {
    return pick<double>(get(key));
}

std::optional<QString> Preferences::getString(const QString& key) const {
    return pick<QString>(get(key));
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const {
    return pick<QStringList>(get(key));
}

QStringList Preferences::keys() const {
    refreshIfChanged();
    QStringList all = m_cache.keys();
    all.sort();
    return all;
}

bool Preferences::setBool(const QString& key, bool value) {
    return set(key, PreferenceValue(std::in_place_type<bool>, value));
}

bool Preferences::setInt(const QString& key, qint64 value) {
    return set(key, PreferenceValue(std::in_place_type<qint64>, value));
}

bool Preferences::setDouble(const QString& key, double value) {
    return set(key, PreferenceValue(std::in_place_type<double>, value));
}

bool Preferences::setString(const QString& key, const QString& value) {
    return set(key, PreferenceValue(std::in_place_type<QString>, value));
}

bool Preferences::setStringList(const QString& key, const QStringList& value) {
    return set(key, PreferenceValue(std::in_place_type<QStringList>, value));
}

bool Preferences::set(const QString& key, const PreferenceValue& value) {
    return commit({PreferenceWrite{key, value}});
}

bool Preferences::remove(const QString& key) {
    return commit({PreferenceWrite{key, std::nullopt}});
}

bool Preferences::removeSecret(const QString& key) {
    if (!remove(key)) {
        return false;
    }
    if (!m_persistent) {
        return true;
    }
    // The log still holds the pages that carried the value until a checkpoint copies the
    // overwritten ones into the file; TRUNCATE then empties the log itself.
    const int result = sqlite3_wal_checkpoint_v2(m_db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                                 nullptr, nullptr);
    if (result != SQLITE_OK) {
        qCWarning(lcPreferences) << "Cannot empty the preferences log:" << errorText(m_db.get());
        return false;
    }
    return true;
}

QString Preferences::path() const {
    return m_path;
}

bool Preferences::wasRecovered() const {
    return m_recovered;
}

bool Preferences::isPersistent() const {
    return m_persistent;
}

void Preferences::setFailureInjector(FailureInjector injector) {
    m_injector = std::move(injector);
}
