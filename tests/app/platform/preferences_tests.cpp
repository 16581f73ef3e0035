/*
 * Exercises the preferences store on real SQLite files in a temporary folder, from typed round
 * trips to crashes, damage and the installed instance. Many tests keep a Contents map as a model:
 * applyWrites changes it as a commit should, contentsOf reads the store, and difference names the
 * first mismatch. Reading through a second, freshly opened store shows what the file holds and not
 * just what the first one cached. RawDatabase reaches the same file behind the store's back, to
 * inspect it or to tamper with it. BurstWriter runs a child process whose numbered operations the
 * test recomputes with preferences_burst::operation, so both sides must be built from the same
 * function.
 */
#include "app/platform/preferences.h"

#include "support/temporary_preferences.h"
#include "tests/app/platform/preferences_burst.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <sstream>

using namespace Qt::StringLiterals;

namespace {

using Contents = QMap<QString, PreferenceValue>;

// Equal values of equal type; doubles bit for bit (so -0.0 is not 0.0), any NaN equals any NaN.
bool sameValue(const PreferenceValue& a, const PreferenceValue& b) {
    // The type counts: the integer 1 and the double 1.0 differ. The check also guarantees that
    // std::get<double>(b) below finds a double and can't throw.
    if (a.index() != b.index()) {
        return false;
    }
    if (const auto* left = std::get_if<double>(&a)) {
        const double right = std::get<double>(b);
        // Comparing bits would demand the same NaN payload, and == is false for a NaN even against
        // itself. So two NaNs match and a NaN against 1.0 doesn't.
        if (std::isnan(*left) || std::isnan(right)) {
            return std::isnan(*left) && std::isnan(right);
        }
        return std::bit_cast<quint64>(*left) == std::bit_cast<quint64>(right);
    }
    return a == b;
}

std::string describe(const PreferenceValue& value) {
    std::ostringstream out;
    // Keeps failure messages readable: the 614,400-character case prints its first 60 characters
    // and its length.
    const auto shortText = [](const QString& text) {
        return text.size() > 60
                   ? (text.left(60) + u"… (%1 characters)"_s.arg(text.size())).toStdString()
                   : text.toStdString();
    };
    std::visit(
        [&](const auto& typed) {
            using T = std::decay_t<decltype(typed)>;
            if constexpr (std::is_same_v<T, bool>) {
                out << "bool " << (typed ? "true" : "false");
            } else if constexpr (std::is_same_v<T, qint64>) {
                out << "int " << typed;
            } else if constexpr (std::is_same_v<T, double>) {
                // Seventeen significant digits tell any two different doubles apart; 0.1 prints as
                // 0.10000000000000001, so neighbouring values don't look the same in a failure
                // message.
                out.precision(17);
                out << "double " << typed;
            } else if constexpr (std::is_same_v<T, QString>) {
                out << "string \"" << shortText(typed) << '"';
            } else {
                // Items are quoted one by one, so an empty list prints as [] and a list of one
                // empty string shows a pair of quotes.
                out << "list [";
                for (const QString& item : typed) {
                    out << '"' << shortText(item) << "\" ";
                }
                out << ']';
            }
        },
        value);
    return out.str();
}

Contents contentsOf(const Preferences& store) {
    Contents contents;
    for (const QString& key : store.keys()) {
        // A key that is listed but yields no value is left out, so difference reports it as
        // missing.
        if (auto value = store.get(key)) {
            contents.insert(key, *value);
        }
    }
    return contents;
}

// Empty when equal, else the first difference.
std::string difference(const Contents& actual, const Contents& expected) {
    // The first pass finds missing and differing keys, the second finds extra ones. With {a: 1, b:
    // 2} against {a: 1} the first pass is content and the second returns "unexpected b". QMap
    // iterates in key order, so the same contents give the same message on each run.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const auto found = actual.constFind(it.key());
        if (found == actual.cend()) {
            return "missing " + it.key().toStdString();
        }
        if (!sameValue(*found, it.value())) {
            return it.key().toStdString() + " is " + describe(*found) + ", expected " +
                   describe(it.value());
        }
    }
    for (auto it = actual.cbegin(); it != actual.cend(); ++it) {
        if (!expected.contains(it.key())) {
            return "unexpected " + it.key().toStdString();
        }
    }
    return {};
}

// The model of a commit: writes apply in order, a later write to a key replaces an earlier one,
// and a write without a value removes the key, which does nothing if it is absent.
void applyWrites(Contents& contents, const std::vector<PreferenceWrite>& writes) {
    for (const PreferenceWrite& write : writes) {
        if (write.value) {
            contents.insert(write.key, *write.value);
        } else {
            contents.remove(write.key);
        }
    }
}

// A file that can't be opened reads as an empty array, just like a file of no bytes.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole file. A failed ASSERT leaves this helper but not its caller, which carries on
// with the failure recorded.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The seed fixes the bytes, so a failure can be repeated, and different seeds give files that can
// be told apart.
QByteArray garbage(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) {
        byte = static_cast<char>(random.bounded(256));
    }
    return bytes;
}

unsigned modeOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        // No masked mode can equal this, so a file that can't be examined fails the comparison
        // with 0600 or 0700.
        return 0xffffffff;
    }
    return status.st_mode & 07777;
}

// A plain second connection to the file, for looking at it and tampering with it from outside.
class RawDatabase {
public:
    explicit RawDatabase(const QString& path) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // SQLite usually hands back a handle even when opening fails, and that handle has to be
        // closed too, so it is owned whatever the result.
        m_db.reset(raw);
        // The store under test may have the same file open; a lock it holds is waited for up to 2
        // s before a statement fails as busy.
        sqlite3_busy_timeout(raw, 2000);
    }

    // Runs each statement of the script; false (with the error added to the test) on failure.
    bool run(const char* script) {
        const char* rest = script;
        while (rest && *rest) {
            sqlite3_stmt* raw = nullptr;
            // Compiles the first statement of rest and moves rest behind it, so the loop walks
            // through the script one statement at a time.
            if (sqlite3_prepare_v2(m_db.get(), rest, -1, &raw, &rest) != SQLITE_OK) {
                ADD_FAILURE() << sqlite3_errmsg(m_db.get());
                return false;
            }
            Statement statement(raw);
            int stepped = SQLITE_DONE;
            // Rows are stepped over and dropped. A tail of blanks or comments compiles to a null
            // statement; the loop is then skipped and stepped keeps SQLITE_DONE, which counts as
            // success.
            while (statement && (stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
            }
            if (stepped != SQLITE_DONE) {
                ADD_FAILURE() << sqlite3_errmsg(m_db.get());
                return false;
            }
        }
        return true;
    }

    // The first column of every row.
    QStringList column(const char* sql) {
        sqlite3_stmt* raw = nullptr;
        QStringList values;
        if (sqlite3_prepare_v2(m_db.get(), sql, -1, &raw, nullptr) != SQLITE_OK) {
            // The error text becomes the sole element, so a comparison with the expected rows
            // fails and shows the reason.
            values.append(u"error: "_s + QString::fromUtf8(sqlite3_errmsg(m_db.get())));
            return values;
        }
        Statement statement(raw);
        while (sqlite3_step(statement.get()) == SQLITE_ROW) {
            values.append(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0))));
        }
        return values;
    }

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;
    std::unique_ptr<sqlite3, Closer> m_db;
};

// Each test gets a folder of its own, and the database doesn't exist until a store, RawDatabase or
// writeAll creates it. Stores made in a test body are locals, so they are closed before m_folder
// removes the files.
class PreferencesTest : public ::testing::Test {
protected:
    QString path() const { return m_folder.filePath(u"preferences.sqlite3"_s); }
    QString folder() const { return m_folder.path(); }
    std::unique_ptr<Preferences> openStore() const { return Preferences::open(path()); }

    // The files the store set aside, without their journals.
    QStringList damagedFiles() const {
        QStringList kept;
        const QStringList names =
            QDir(folder()).entryList({u"preferences.sqlite3.damaged-*"_s}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            // The pattern also matches journals that were moved along, because their names just
            // add a suffix to that of the database.
            if (!name.endsWith(u"-wal"_s) && !name.endsWith(u"-shm"_s) &&
                !name.endsWith(u"-journal"_s)) {
                kept.append(QDir(folder()).filePath(name));
            }
        }
        return kept;
    }

    QTemporaryDir m_folder;
};

// --- Values of every type round trip, and only their own getter answers ------------------------

struct RoundTripCase {
    const char* name;
    PreferenceValue value;
};

// GoogleTest finds this by argument type and prints the case name in place of the raw bytes of the
// struct.
void PrintTo(const RoundTripCase& roundTrip, std::ostream* out) {
    *out << roundTrip.name;
}

class PreferencesRoundTripTest : public PreferencesTest,
                                 public ::testing::WithParamInterface<RoundTripCase> {};

// Goes through the setter of the value's own type, where other tests hand the variant to set().
// The last branch takes the remaining alternative, the string list.
bool writeTyped(Preferences& store, const QString& key, const PreferenceValue& value) {
    return std::visit(
        [&](const auto& typed) {
            using T = std::decay_t<decltype(typed)>;
            if constexpr (std::is_same_v<T, bool>) {
                return store.setBool(key, typed);
            } else if constexpr (std::is_same_v<T, qint64>) {
                return store.setInt(key, typed);
            } else if constexpr (std::is_same_v<T, double>) {
                return store.setDouble(key, typed);
            } else if constexpr (std::is_same_v<T, QString>) {
                return store.setString(key, typed);
            } else {
                return store.setStringList(key, typed);
            }
        },
        value);
}

// What each typed getter answers, in the order of the variant's alternatives.
std::array<std::optional<PreferenceValue>, 5> typedReads(const Preferences& store,
                                                         const QString& key) {
    const auto wrap = [](auto optional) -> std::optional<PreferenceValue> {
        if (optional) {
            return PreferenceValue(*optional);
        }
        return std::nullopt;
    };
    // The order has to stay that of the variant, because expectReadsBack compares the position in
    // this array with value.index().
    return {wrap(store.getBool(key)), wrap(store.getInt(key)), wrap(store.getDouble(key)),
            wrap(store.getString(key)), wrap(store.getStringList(key))};
}

void expectReadsBack(const Preferences& store, const QString& key, const PreferenceValue& value) {
    const auto read = store.get(key);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(sameValue(*read, value)) << describe(*read) << " instead of " << describe(value);
    EXPECT_TRUE(store.contains(key));
    const auto typed = typedReads(store, key);
    // For 1.0 just the double getter may answer; the integer getter must stay empty even though
    // the number is whole. The failure message below dereferences the optional, which works
    // because it is evaluated only when the optional holds a value.
    for (size_t index = 0; index < typed.size(); ++index) {
        if (index == value.index()) {
            ASSERT_TRUE(typed[index].has_value()) << "its own getter answered nothing";
            EXPECT_TRUE(sameValue(*typed[index], value));
        } else {
            EXPECT_FALSE(typed[index].has_value())
                << "getter " << index << " answered " << describe(*typed[index]);
        }
    }
}

TEST_P(PreferencesRoundTripTest, ReadsBackNowAndAfterReopening) {
    const QString key = u"value_v1"_s;
    {
        // The inner scope closes the store, so the second round of reads comes from the file and
        // can't be served by the cache of the store that wrote the value.
        auto store = openStore();
        ASSERT_TRUE(writeTyped(*store, key, GetParam().value));
        expectReadsBack(*store, key, GetParam().value);
    }
    auto reopened = openStore();
    // An unusual value such as NaN or an embedded NUL must not make the file look damaged on the
    // next start.
    EXPECT_FALSE(reopened->wasRecovered());
    expectReadsBack(*reopened, key, GetParam().value);
}

// Twelve characters with a NUL as the seventh. Code that treated the text as zero-terminated would
// give back just "before".
QString withNul() {
    QString text = u"before"_s;
    text.append(QChar(u'\0'));
    text.append(u"after"_s);
    return text;
}

// Taking a QStringList keeps two near cases apart: list({}) has no items, while list({u""_s}) has
// one empty item.
PreferenceValue list(QStringList items) {
    return PreferenceValue(std::in_place_type<QStringList>, std::move(items));
}

// The values sit at the limits of their types or close to a neighbour that a loose format would
// merge with them: 1.0 and the integer 1, -0.0 and 0.0, no items and one empty item, a string that
// looks like a list and a real list. Commas, quotes, brackets and line breaks would break a format
// that joins items without escaping them.
INSTANTIATE_TEST_SUITE_P(
    EveryType, PreferencesRoundTripTest,
    ::testing::Values(
        RoundTripCase{"BoolTrue", true}, RoundTripCase{"BoolFalse", false},
        RoundTripCase{"IntZero", qint64(0)}, RoundTripCase{"IntNegative", qint64(-42)},
        RoundTripCase{"IntMinimum", std::numeric_limits<qint64>::min()},
        RoundTripCase{"IntMaximum", std::numeric_limits<qint64>::max()},
        RoundTripCase{"DoubleOneStaysDouble", 1.0}, RoundTripCase{"DoubleZero", 0.0},
        RoundTripCase{"DoubleNegativeZero", -0.0}, RoundTripCase{"DoubleFraction", 0.1},
        RoundTripCase{"DoubleSmallestSubnormal", std::numeric_limits<double>::denorm_min()},
        RoundTripCase{"DoubleLargest", std::numeric_limits<double>::max()},
        RoundTripCase{"DoubleInfinity", std::numeric_limits<double>::infinity()},
        RoundTripCase{"DoubleNegativeInfinity", -std::numeric_limits<double>::infinity()},
        RoundTripCase{"DoubleNaN", std::numeric_limits<double>::quiet_NaN()},
        RoundTripCase{"StringEmpty", QString()},
        RoundTripCase{"StringUnicode", u"Grüße 日本語 עברית 🎬 e\u0301 \uFFFD \U0010FFFD"_s},
        RoundTripCase{"StringWithNul", withNul()},
        RoundTripCase{"StringControlsAndQuotes", u"a\nb\r\n\t\"q\" \\ ' ; -- %"_s},
        RoundTripCase{"StringLookingLikeAList", u"[\"a\",\"b\"]"_s},
        RoundTripCase{"StringLarge", QString(600 * 1024, u'x')},
        RoundTripCase{"ListEmpty", list({})}, RoundTripCase{"ListOneEmptyString", list({u""_s})},
        RoundTripCase{"ListOnlyEmptyStrings", list({u""_s, u""_s, u""_s})},
        RoundTripCase{"ListCommasAndNewlines", list({u"a,b"_s, u"c\nd"_s, u","_s, u"\n"_s})},
        RoundTripCase{"ListQuotesAndBrackets",
                      list({u"\""_s, u"["_s, u"]"_s, u"\\"_s, u"{}"_s, u"\\u0041"_s})},
        RoundTripCase{"ListUnicodeAndNul", list({u"🎵"_s, withNul(), u"\u200F"_s})}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- Keys, removal and batches ------------------------------------------------------------------

TEST_F(PreferencesTest, AbsentKeyReadsAsNothingAndRemovingItSucceeds) {
    auto store = openStore();
    EXPECT_FALSE(store->contains(u"missing"_s));
    EXPECT_FALSE(store->get(u"missing"_s).has_value());
    for (const auto& read : typedReads(*store, u"missing"_s)) {
        EXPECT_FALSE(read.has_value());
    }
    // Success means the key is absent afterwards, not that something was deleted.
    EXPECT_TRUE(store->remove(u"missing"_s));
    EXPECT_TRUE(store->keys().isEmpty());
}

TEST_F(PreferencesTest, WritingAnotherTypeReplacesTheType) {
    {
        auto store = openStore();
        ASSERT_TRUE(store->setInt(u"setting"_s, 5));
        // The second write changes the type as well as the value. The integer getter must then
        // answer nothing, neither the old 5 nor a number parsed from the text "5".
        ASSERT_TRUE(store->setString(u"setting"_s, u"5"_s));
        EXPECT_FALSE(store->getInt(u"setting"_s).has_value());
    }
    auto reopened = openStore();
    EXPECT_FALSE(reopened->getInt(u"setting"_s).has_value());
    EXPECT_EQ(reopened->getString(u"setting"_s), u"5"_s);
}

TEST_F(PreferencesTest, RemovedKeyStaysRemovedAfterReopening) {
    {
        auto store = openStore();
        ASSERT_TRUE(store->setBool(u"a"_s, true));
        ASSERT_TRUE(store->setBool(u"b"_s, true));
        ASSERT_TRUE(store->remove(u"a"_s));
        EXPECT_FALSE(store->contains(u"a"_s));
    }
    // The temporary store lives until the end of the full expression, so keys() still runs on an
    // open store.
    EXPECT_EQ(openStore()->keys(), QStringList{u"b"_s});
}

TEST_F(PreferencesTest, KeysAreListedSorted) {
    auto store = openStore();
    for (const QString& key : {u"zeta"_s, u"alpha"_s, u"mid"_s}) {
        ASSERT_TRUE(store->setInt(key, 1));
    }
    EXPECT_EQ(store->keys(), (QStringList{u"alpha"_s, u"mid"_s, u"zeta"_s}));
}

TEST_F(PreferencesTest, BatchAppliesItsWritesInOrder) {
    // The key a is written twice and old is removed, so the order shows: starting from {old:
    // true}, the result is {a: 2, b: x}. Applying the writes in another order could leave a at 1.
    const std::vector<PreferenceWrite> batch{
        {u"a"_s, PreferenceValue(qint64(1))},
        {u"b"_s, PreferenceValue(u"x"_s)},
        {u"a"_s, PreferenceValue(qint64(2))},
        {u"old"_s, std::nullopt},
    };
    Contents expected{{u"old"_s, PreferenceValue(true)}};
    {
        auto store = openStore();
        ASSERT_TRUE(store->setBool(u"old"_s, true));
        ASSERT_TRUE(store->commit(batch));
        applyWrites(expected, batch);
        EXPECT_EQ(difference(contentsOf(*store), expected), "");
    }
    EXPECT_EQ(difference(contentsOf(*openStore()), expected), "");
}

TEST_F(PreferencesTest, EmptyBatchSucceeds) {
    auto store = openStore();
    EXPECT_TRUE(store->commit({}));
}

// --- A refused write changes nothing, in the cache or on disk -----------------------------------

enum class Refusal { StorageRefusesTheLastWrite, FailureInjector };

// Runs the same scenario with two kinds of failure, and both hit writes to pin_hash alone. The
// injector is asked with the list of writes, while the triggers make SQLite fail in the middle of
// a transaction, so the store has to undo work already done.
class PreferencesRefusalTest : public PreferencesTest,
                               public ::testing::WithParamInterface<Refusal> {
protected:
    void refuse(Preferences& store, bool on) {
        if (GetParam() == Refusal::FailureInjector) {
            // Switching off installs an empty function. While on, a list that contains pin_hash in
            // any position is refused, a single write included.
            store.setFailureInjector(
                on ? Preferences::FailureInjector([](const std::vector<PreferenceWrite>& writes) {
                    return std::any_of(
                        writes.begin(), writes.end(),
                        [](const PreferenceWrite& write) { return write.key == u"pin_hash"_s; });
                })
                   : Preferences::FailureInjector());
            return;
        }
        // SQLite itself refuses the statement, after the earlier statements of the same
        // transaction went through.
        RawDatabase raw(path());
        if (on) {
            // Two triggers, because a write to pin_hash may reach SQLite as an insert or as an
            // update. RAISE(ABORT) undoes the failing statement but leaves the transaction open,
            // so the earlier writes disappear only if the store rolls back.
            raw.run("CREATE TRIGGER refuse_insert BEFORE INSERT ON preferences"
                    " WHEN NEW.key = 'pin_hash' BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                    "CREATE TRIGGER refuse_update BEFORE UPDATE ON preferences"
                    " WHEN NEW.key = 'pin_hash' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        } else {
            raw.run("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;");
        }
    }
};

TEST_P(PreferencesRefusalTest, RefusedBatchChangesNothingAndLaterWritesWork) {
    auto store = openStore();
    const Contents before{{u"pin_salt"_s, PreferenceValue(u"old salt"_s)},
                          {u"pin_hash"_s, PreferenceValue(u"old hash"_s)},
                          {u"pin_failures"_s, PreferenceValue(qint64(3))}};
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        ASSERT_TRUE(store->set(it.key(), it.value()));
    }
    // The hash comes last, so everything before it has been written inside the transaction.
    const std::vector<PreferenceWrite> pinChange{
        {u"pin_salt"_s, PreferenceValue(u"new salt"_s)},
        {u"pin_failures"_s, std::nullopt},
        {u"pin_new_key"_s, PreferenceValue(true)},
        {u"pin_hash"_s, PreferenceValue(u"new hash"_s)},
    };
    refuse(*store, true);

    EXPECT_FALSE(store->commit(pinChange));
    EXPECT_FALSE(store->setString(u"pin_hash"_s, u"single"_s));
    // The first comparison asks the store that was refused, so it covers the cache; the next one
    // asks a new store and covers the file.
    EXPECT_EQ(difference(contentsOf(*store), before), "");
    EXPECT_EQ(difference(contentsOf(*openStore()), before), "") << "the file changed";

    refuse(*store, false);
    // The very same batch must now pass, which it couldn't if the refusal had left a transaction
    // open. The result is the new salt and hash, pin_new_key set and pin_failures gone.
    ASSERT_TRUE(store->commit(pinChange));
    Contents after = before;
    applyWrites(after, pinChange);
    EXPECT_EQ(difference(contentsOf(*openStore()), after), "");
}

INSTANTIATE_TEST_SUITE_P(Refusals, PreferencesRefusalTest,
                         ::testing::Values(Refusal::StorageRefusesTheLastWrite,
                                           Refusal::FailureInjector),
                         [](const auto& caseInfo) {
                             return caseInfo.param == Refusal::FailureInjector
                                        ? "FailureInjector"
                                        : "StorageRefusesTheLastWrite";
                         });

// --- Other connections and other processes ------------------------------------------------------

TEST_F(PreferencesTest, SecondStoreOnTheFileSeesCommittedChanges) {
    // Both stores are open before the first write, so each change has to reach a store that
    // already looked at the file. The roles then swap: the second overwrites 1 with 2, and the
    // first, which wrote the 1 itself, must answer 2.
    auto first = openStore();
    auto second = openStore();
    ASSERT_TRUE(first->setInt(u"shared"_s, 1));
    EXPECT_EQ(second->getInt(u"shared"_s), 1);
    ASSERT_TRUE(second->setInt(u"shared"_s, 2));
    EXPECT_EQ(first->getInt(u"shared"_s), 2);
    ASSERT_TRUE(second->remove(u"shared"_s));
    EXPECT_FALSE(first->contains(u"shared"_s));
    EXPECT_TRUE(first->keys().isEmpty());
}

TEST_F(PreferencesTest, StaleCacheNeverWritesBackOldValues) {
    auto first = openStore();
    auto second = openStore();
    ASSERT_TRUE(first->setString(u"shared"_s, u"first 1"_s));
    ASSERT_EQ(second->getString(u"shared"_s), u"first 1"_s); // now cached by the second store
    ASSERT_TRUE(first->setString(u"shared"_s, u"first 2"_s));
    ASSERT_TRUE(first->setInt(u"only_first"_s, 7));

    // At this point the second store has cached "first 1" and hasn't read only_first. If a commit
    // wrote out the whole cache, it would bring back the old text; it must write just the keys in
    // the batch.
    ASSERT_TRUE(second->commit({{u"only_second"_s, PreferenceValue(true)}}));

    const Contents expected{{u"shared"_s, PreferenceValue(u"first 2"_s)},
                            {u"only_first"_s, PreferenceValue(qint64(7))},
                            {u"only_second"_s, PreferenceValue(true)}};
    EXPECT_EQ(difference(contentsOf(*second), expected), "");
    EXPECT_EQ(difference(contentsOf(*first), expected), "");
    EXPECT_EQ(difference(contentsOf(*openStore()), expected), "");
}

// Runs the burst writer to its end or until killed; returns the acknowledged operation numbers.
class BurstWriter {
public:
    BurstWriter(const QString& path, qint64 first, qint64 count) {
        m_process.start(QStringLiteral(PREFERENCES_BURST_WRITER),
                        {path, QString::number(first), QString::number(count)});
    }
    // A failed ASSERT leaves the test early, and a writer started with count 0 doesn't end by
    // itself, so it is killed here.
    ~BurstWriter() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool started() { return m_process.waitForStarted(10000); }
    // Reads acknowledgements until at least count have arrived; false if the writer stopped.
    bool waitForAcks(qsizetype count) {
        while (m_acks.size() < count) {
            // The 10 s limit applies to each wait for more output, not to the whole loop. One read
            // may bring several lines, so more than count acknowledgements can be there on return.
            if (!m_process.waitForReadyRead(10000)) {
                return false;
            }
            read();
        }
        return true;
    }
    bool killAndWait() {
        m_process.kill(); // SIGKILL
        const bool finished = m_process.waitForFinished(10000);
        // Collects lines the writer printed before it died but that were still in the pipe.
        // Without this the last acknowledged number would be too low, and the file could be ahead
        // of it by more than one operation.
        read();
        // A writer that had already stopped with one of its own exit codes reports NormalExit, so
        // this is true only if a signal ended it.
        return finished && m_process.exitStatus() == QProcess::CrashExit;
    }
    bool finishNormally() {
        const bool finished = m_process.waitForFinished(60000);
        read();
        return finished && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }
    const QList<qint64>& acks() const { return m_acks; }
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    void read() {
        m_pending += m_process.readAllStandardOutput();
        qsizetype end = 0;
        // A chunk may end in the middle of a line, so the rest waits in m_pending for the next
        // read. From "12\n13\n1" this takes 12 and 13 and keeps "1".
        while ((end = m_pending.indexOf('\n')) >= 0) {
            m_acks.append(m_pending.left(end).toLongLong());
            m_pending.remove(0, end + 1);
        }
    }

    QProcess m_process;
    QByteArray m_pending;
    QList<qint64> m_acks;
};

TEST_F(PreferencesTest, ChangesOfAnotherProcessReachAnOpenStore) {
    // The store is opened and read before the child starts, so the comparison at the end shows
    // that it notices commits from outside its own process.
    auto store = openStore();
    ASSERT_TRUE(store->setString(u"mine"_s, u"kept"_s));
    Contents expected = contentsOf(*store);

    BurstWriter writer(path(), 0, 30);
    ASSERT_TRUE(writer.started());
    ASSERT_TRUE(writer.finishNormally()) << writer.errors().toStdString();
    // Replays operations 0 to 29 on the model. The last one, 29, is a batch: it sets count to 29,
    // adds list_29 and removes text_28, which operation 28 had written.
    for (qint64 n = 0; n < 30; ++n) {
        applyWrites(expected, preferences_burst::operation(n));
    }
    EXPECT_EQ(difference(contentsOf(*store), expected), "");
}

TEST_F(PreferencesTest, EveryAcknowledgedWriteSurvivesSigkill) {
    Contents expected;
    qint64 next = 0;
    // Several rounds on one file: each starts from what the killed one left behind.
    for (const qsizetype killAfter : {25, 61, 143}) {
        BurstWriter writer(path(), next, 0);
        ASSERT_TRUE(writer.started());
        ASSERT_TRUE(writer.waitForAcks(killAfter)) << writer.errors().toStdString();
        ASSERT_TRUE(writer.killAndWait()) << "the writer was not killed mid-burst";

        const QList<qint64>& acks = writer.acks();
        for (qsizetype i = 0; i < acks.size(); ++i) {
            // The numbers must run on from next without a gap; the replay below depends on that,
            // since it applies every operation from next up to the last acknowledged one.
            ASSERT_EQ(acks[i], next + i) << "acknowledgements out of order";
        }
        const qint64 lastAcked = acks.back();
        Contents acknowledged = expected;
        for (qint64 n = next; n <= lastAcked; ++n) {
            applyWrites(acknowledged, preferences_burst::operation(n));
        }
        // The write in flight when the kill came may or may not have been committed.
        Contents withInFlight = acknowledged;
        // The writer prints the number of an operation before it starts the next, so at most one,
        // lastAcked + 1, can be committed without being acknowledged.
        applyWrites(withInFlight, preferences_burst::operation(lastAcked + 1));

        EXPECT_EQ(RawDatabase(path()).column("PRAGMA integrity_check"), QStringList{u"ok"_s});
        auto store = openStore();
        EXPECT_FALSE(store->wasRecovered());
        const Contents actual = contentsOf(*store);
        const std::string missed = difference(actual, acknowledged);
        const std::string missedInFlight = difference(actual, withInFlight);
        // The contents must equal one of the two models exactly. A batch of which just a part had
        // been stored would match neither.
        ASSERT_TRUE(missed.empty() || missedInFlight.empty())
            << "after " << acks.size() << " acknowledged writes: " << missed;
        expected = missed.empty() ? acknowledged : withInFlight;
        // The number in flight is skipped whether or not it was committed, since expected already
        // records which it was. If 30 was the last one acknowledged, 31 was in flight and the next
        // round starts at 32.
        next = lastAcked + 2;
    }
}

// --- File and folder modes ----------------------------------------------------------------------

class ScopedUmask {
public:
    // umask() sets the mask for the whole process and returns the old one, which the destructor
    // puts back so that later tests aren't affected.
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

TEST_F(PreferencesTest, FileAndJournalsAreOwnerOnly) {
    // With a mask of 0 the system removes no permission bits, so the modes seen below are the
    // store's own doing and not that of the user's settings.
    const ScopedUmask permissive(0);
    auto store = openStore();
    ASSERT_TRUE(store->setString(u"secret"_s, u"hash"_s));
    EXPECT_EQ(modeOf(path()), 0600u);
    // The journals are checked while the store is open, because SQLite normally deletes them when
    // the last connection closes.
    EXPECT_EQ(modeOf(path() + u"-wal"_s), 0600u);
    EXPECT_EQ(modeOf(path() + u"-shm"_s), 0600u);
}

TEST_F(PreferencesTest, ExistingFileReadableByOthersIsMadeOwnerOnly) {
    // The temporary store is closed at the end of this statement, so the mode is changed on a file
    // at rest and the next open has to tighten it.
    openStore()->setBool(u"a"_s, true);
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
    auto store = openStore();
    EXPECT_EQ(modeOf(path()), 0600u);
    EXPECT_EQ(store->getBool(u"a"_s), true);
}

TEST_F(PreferencesTest, MissingFolderIsCreatedOwnerOnly) {
    const ScopedUmask permissive(0);
    // Two folder levels are missing here, so the store has to create the whole chain and not just
    // the last folder.
    const QString nested = folder() + u"/config/vexalune/preferences.sqlite3"_s;
    auto store = Preferences::open(nested);
    EXPECT_TRUE(store->isPersistent());
    ASSERT_TRUE(store->setInt(u"a"_s, 1));
    EXPECT_EQ(modeOf(folder() + u"/config/vexalune"_s), 0700u);
    EXPECT_EQ(modeOf(nested), 0600u);
}

// --- Damaged files are kept aside and the store starts fresh ------------------------------------

// A real store file with enough rows to span many pages, closed (so the WAL is checkpointed).
void makeRealFile(const QString& path) {
    // Sixty values of 2000 characters make 120,000 bytes, about 30 pages of 4096 bytes. The cases
    // that cut or overwrite the file therefore hit table pages and not just the header.
    auto store = Preferences::open(path);
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(store->setString(u"key_%1"_s.arg(i), QString(2000, QChar(u'a' + i % 26))));
    }
}

struct DamageCase {
    // The damage is a plain function pointer, which works because the lambdas below capture
    // nothing. Cases without journals leave out the last argument.
    DamageCase(const char* caseName, void (*damageFile)(const QString& path),
               QStringList journals = {})
        : name(caseName), damage(damageFile), companions(std::move(journals)) {}
    const char* name;
    void (*damage)(const QString& path);
    QStringList companions; // journal files made beside the database, which must move with it
};

void PrintTo(const DamageCase& damage, std::ostream* out) {
    *out << damage.name;
}

class PreferencesDamageTest : public PreferencesTest,
                              public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PreferencesDamageTest, DamagedFileIsKeptAsideAndAFreshStoreStarts) {
    GetParam().damage(path());
    // Read before the store is opened, because opening moves the file away and puts a new one in
    // its place.
    const QByteArray original = readAll(path());
    QMap<QString, QByteArray> companions;
    for (const QString& suffix : GetParam().companions) {
        companions.insert(suffix, readAll(path() + suffix));
    }
    {
        auto store = openStore();
        EXPECT_TRUE(store->wasRecovered());
        EXPECT_TRUE(store->isPersistent());
        EXPECT_TRUE(store->keys().isEmpty());
        ASSERT_TRUE(store->setString(u"after"_s, u"fresh"_s));
    }
    const QStringList kept = damagedFiles();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readAll(kept.front()), original);
    for (auto it = companions.cbegin(); it != companions.cend(); ++it) {
        // A journal belongs to its database by name, so it must be found under the new name of the
        // kept file plus the same suffix.
        EXPECT_EQ(readAll(kept.front() + it.key()), it.value()) << it.key().toStdString();
    }
    auto reopened = openStore();
    // The replacement is an ordinary store file: the next start finds nothing to recover and still
    // has the value written after the recovery.
    EXPECT_FALSE(reopened->wasRecovered());
    EXPECT_EQ(reopened->getString(u"after"_s), u"fresh"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, PreferencesDamageTest,
    ::testing::Values(
        DamageCase{"GarbageBytes", [](const QString& path) { writeAll(path, garbage(8192, 1)); }},
        DamageCase{"PlainText", [](const QString& path) { writeAll(path, "not a database\n"_ba); }},
        DamageCase{"TruncatedHeader",
                   [](const QString& path) {
                       makeRealFile(path);
                       // An SQLite header is 100 bytes long, so 50 bytes cut it in half.
                       writeAll(path, readAll(path).left(50));
                   }},
        DamageCase{"TruncatedPages",
                   [](const QString& path) {
                       makeRealFile(path);
                       const QByteArray whole = readAll(path);
                       // The header survives but now promises more pages than the file has.
                       writeAll(path, whole.left(whole.size() / 2));
                   }},
        DamageCase{"OverwrittenTablePage",
                   [](const QString& path) {
                       makeRealFile(path);
                       QByteArray bytes = readAll(path);
                       // With pages of 4096 bytes this overwrites exactly page 2. Page 1 with the
                       // header stays intact, so a look at the header alone would not notice the
                       // damage.
                       bytes.replace(4096, 4096, garbage(4096, 2));
                       writeAll(path, bytes);
                   }},
        DamageCase{"AnotherProgramsDatabase",
                   [](const QString& path) {
                       // A sound SQLite file, but not one of this store: it lacks the identifier
                       // and the table, and must be set aside like a broken one.
                       RawDatabase(path).run("CREATE TABLE notes (body TEXT);"
                                             "INSERT INTO notes VALUES ('hello');");
                   }},
        DamageCase{"OurIdentifierAnotherLayout",
                   [](const QString& path) {
                       // The identifier and version match, yet the table has the columns key and
                       // data where the store expects a type and a value, so the layout has to be
                       // checked as well.
                       RawDatabase(path).run("PRAGMA application_id = 1448627280;"
                                             "PRAGMA user_version = 1;"
                                             "CREATE TABLE preferences (key TEXT PRIMARY KEY,"
                                             " data BLOB);");
                   }},
        DamageCase{"OurIdentifierNoTable",
                   [](const QString& path) {
                       RawDatabase(path).run("PRAGMA application_id = 1448627280;"
                                             "PRAGMA user_version = 1;");
                   }},
        DamageCase{"GarbageWithJournals",
                   [](const QString& path) {
                       writeAll(path, garbage(4096, 3));
                       writeAll(path + u"-wal"_s, garbage(5000, 4));
                       writeAll(path + u"-shm"_s, garbage(32768, 5));
                   },
                   {u"-wal"_s, u"-shm"_s}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(PreferencesTest, SecondRecoveryKeepsTheFirstDamagedFile) {
    writeAll(path(), garbage(4096, 6));
    openStore();
    // Overwrites the fresh database that the first recovery left at the same path. The other seed
    // gives different bytes, so the two kept files can be told apart and the first is seen not to
    // have been replaced.
    writeAll(path(), garbage(4096, 7));
    auto store = openStore();
    EXPECT_TRUE(store->wasRecovered());
    const QStringList kept = damagedFiles();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_NE(readAll(kept[0]), readAll(kept[1]));
}

TEST_F(PreferencesTest, UnreadableValueReadsAsAbsentAndTheNextWriteReplacesIt) {
    openStore()->setBool(u"intact"_s, true);
    // Both rows are valid for SQLite but not as string lists: one holds numbers, the other isn't a
    // list at all. Such damage must cost just the value concerned, not the whole file.
    RawDatabase(path()).run("INSERT INTO preferences VALUES ('ids_v1', 'string_list', '[1, 2]');"
                            "INSERT INTO preferences VALUES ('names_v1', 'string_list', 'oops');");
    auto store = openStore();
    EXPECT_FALSE(store->wasRecovered());
    EXPECT_FALSE(store->contains(u"ids_v1"_s));
    EXPECT_FALSE(store->getStringList(u"names_v1"_s).has_value());
    EXPECT_EQ(store->getBool(u"intact"_s), true);
    EXPECT_TRUE(damagedFiles().isEmpty());

    ASSERT_TRUE(store->setStringList(u"ids_v1"_s, {u"1"_s}));
    EXPECT_EQ(openStore()->getStringList(u"ids_v1"_s), QStringList{u"1"_s});
}

TEST_F(PreferencesTest, FileOfANewerVersionIsLeftUntouched) {
    // Version 2 is above the 1 used in the damage cases. The store must not set such a file aside
    // or write to it, so it keeps its values in memory and still accepts writes.
    RawDatabase(path()).run("PRAGMA application_id = 1448627280; PRAGMA user_version = 2;"
                            "CREATE TABLE preferences (key TEXT PRIMARY KEY, type TEXT, value);");
    const QByteArray original = readAll(path());
    auto store = openStore();
    EXPECT_FALSE(store->isPersistent());
    EXPECT_FALSE(store->wasRecovered());
    EXPECT_TRUE(store->setInt(u"session_only"_s, 1));
    EXPECT_EQ(store->getInt(u"session_only"_s), 1);
    EXPECT_TRUE(damagedFiles().isEmpty());
    EXPECT_EQ(readAll(path()), original);
}

TEST_F(PreferencesTest, UnopenablePathFallsBackToMemory) {
    struct Case {
        const char* name;
        QString path;
    };
    ASSERT_TRUE(QDir(folder()).mkdir(u"a_folder"_s));
    writeAll(folder() + u"/a_file"_s, "in the way"_ba);
    // Two obstacles: a folder where the file should be, and a file where a folder would have to be
    // created. In both cases writes succeed for the session, path() still names the requested
    // place, and the obstacle is left as it was.
    for (const Case& unopenable :
         {Case{"path is a folder", folder() + u"/a_folder"_s},
          Case{"folder cannot be created", folder() + u"/a_file/preferences.sqlite3"_s}}) {
        SCOPED_TRACE(unopenable.name);
        auto store = Preferences::open(unopenable.path);
        EXPECT_FALSE(store->isPersistent());
        EXPECT_EQ(store->path(), unopenable.path);
        EXPECT_TRUE(store->setStringList(u"list_v1"_s, {u"kept for the session"_s}));
        EXPECT_EQ(store->getStringList(u"list_v1"_s), QStringList{u"kept for the session"_s});
    }
    EXPECT_TRUE(QFileInfo(folder() + u"/a_folder"_s).isDir());
    EXPECT_EQ(readAll(folder() + u"/a_file"_s), "in the way"_ba);
}

// --- A large value costs only its own row -------------------------------------------------------

TEST_F(PreferencesTest, RewritingASmallKeyBesideALargeValueWritesOnlyAFewPages) {
    auto store = openStore();
    ASSERT_TRUE(store->setString(u"large_v1"_s, QString(512 * 1024, u'a')));
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(store->setInt(u"small_%1"_s.arg(i), i));
    }
    RawDatabase raw(path());
    const QString wal = path() + u"-wal"_s;
    // Each frame of the WAL is one page (4096 bytes) with a 24-byte header, after a 32-byte header.
    const auto framesWrittenBy = [&](auto write) {
        // The first column of the answer is the busy flag, so 0 means no other connection blocked
        // the checkpoint. TRUNCATE then leaves a log of 0 bytes, and what it holds after write()
        // comes from that write alone.
        EXPECT_EQ(raw.column("PRAGMA wal_checkpoint(TRUNCATE)"), QStringList{u"0"_s});
        EXPECT_EQ(QFileInfo(wal).size(), 0);
        write();
        // A write of two pages leaves 32 + 2 * 4120 = 8272 bytes, and (8272 - 32) / 4120 gives 2
        // again.
        return (QFileInfo(wal).size() - 32) / (4096 + 24);
    };
    const qint64 small = framesWrittenBy([&] { ASSERT_TRUE(store->setInt(u"small_3"_s, 99)); });
    // The same length with another letter, so the value really changes and its pages have to be
    // written again.
    const qint64 large = framesWrittenBy(
        [&] { ASSERT_TRUE(store->setString(u"large_v1"_s, QString(512 * 1024, u'b'))); });
    EXPECT_LE(small, 4);
    EXPECT_GE(large, 128); // the measure itself works: 512 KiB spans at least 128 pages
}

// --- The installed instance ---------------------------------------------------------------------

TEST_F(PreferencesTest, TemporaryPreferencesInstallsAndRestoresInOrder) {
    // Nothing may be installed at the start, or the last check of this test, that the slot is
    // empty again, would mean nothing.
    ASSERT_EQ(Preferences::installed(), nullptr);
    {
        testing_support::TemporaryPreferences outer;
        EXPECT_EQ(&Preferences::instance(), &outer.store());
        {
            testing_support::TemporaryPreferences inner;
            EXPECT_EQ(&Preferences::instance(), &inner.store());
            EXPECT_NE(inner.path(), outer.path());
        }
        EXPECT_EQ(&Preferences::instance(), &outer.store());
        ASSERT_TRUE(outer->setInt(u"survives"_s, 1));
        // The value must come back from the file, and instance() has to follow to the store that
        // reopen() returns.
        Preferences& reopened = outer.reopen();
        EXPECT_EQ(&Preferences::instance(), &reopened);
        EXPECT_EQ(reopened.getInt(u"survives"_s), 1);
    }
    EXPECT_EQ(Preferences::installed(), nullptr);
}

TEST_F(PreferencesTest, DestroyedStoreUninstallsItself) {
    auto store = openStore();
    // Installing passes a plain pointer while the test keeps ownership, so the destructor has to
    // clear the slot or installed() would return a dangling pointer.
    Preferences::setInstance(store.get());
    store.reset();
    EXPECT_EQ(Preferences::installed(), nullptr);
}

TEST(PreferencesDeathTest, InstanceWithoutAnInstalledStoreAborts) {
    // The threadsafe style runs the test program anew for the dying child instead of continuing
    // from a bare fork, which matters once other threads exist in the process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(Preferences::installed(), nullptr);
    EXPECT_DEATH(Preferences::instance(), "before a store was installed");
}

} // namespace
