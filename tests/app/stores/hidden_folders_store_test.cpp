/*
 * Checks how a PIN for hidden folders is derived, stored, tested, locked out and moved from two
 * older forms to the current salted one, and that hidden folders keep their order. Apart from the
 * plain hash vectors, the tests go through HiddenFoldersTest, which swaps the slow key derivation
 * for a one-iteration coroutine that counts its calls and can be made to fail. The parameterised
 * fixtures build on it: they arrange preference keys directly, run a store operation, then compare
 * the keys. Lockouts are stepped through with advance() rather than waited for.
 */
#include "app/library/stores/hidden_folders_store.h"
#include "app/stores/preference_keys.h"
#include "app/stores/preference_write_error.h"

#include "store_test.h"

#include "support/case_name.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace store_test {
namespace {

namespace Keys = PreferenceKeys;

struct VectorCase {
    const char* name;
    const char* salt;
    const char* pin;
    int iterations;
    const char* base64;
};

class Pbkdf2Vectors : public ::testing::TestWithParam<VectorCase> {};

TEST_P(Pbkdf2Vectors, MatchThePublishedDerivations) {
    const VectorCase& vector = GetParam();
    // The salt goes in as the bytes of its text, without decoding it from Base64 first: the
    // published vectors pass "salt" and "NaCl" as they are.
    EXPECT_EQ(HiddenFoldersStore::pbkdf2(QString::fromUtf8(vector.salt),
                                         QString::fromUtf8(vector.pin), vector.iterations),
              QString::fromUtf8(vector.base64));
}

// The first 32 bytes of the PBKDF2-HMAC-SHA256 vectors of RFC 7914 section 11, and one with the
// store's own iteration count and a salt text of the stored form (computed with Python hashlib).
INSTANTIATE_TEST_SUITE_P(
    Published, Pbkdf2Vectors,
    ::testing::Values(VectorCase{"Rfc7914OneIteration", "salt", "passwd", 1,
                                 "VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="},
                      VectorCase{"Rfc7914EightyThousandIterations", "NaCl", "Password", 80000,
                                 "TdzY9guYviGDDO5e8icB+WQaRBjQTAQUrv8Ih2s0q1Y="},
                      VectorCase{"StoredSaltFormAtTheStoreIterations", "AAAAAAAAAAAAAAAAAAAAAA==",
                                 "1234", HiddenFoldersStore::kIterations,
                                 "WkHdYWvzv8Wcgyh3/jkSedVqHN/qURjuSBrYei+M2cc="}),
    testing_support::CaseName{});

TEST(LegacyPinHash, IsLowerCaseHexSha256OfSaltColonPin) {
    EXPECT_EQ(HiddenFoldersStore::legacyHash(QStringLiteral("c2FsdHNhbHRzYWx0c2FsdA=="),
                                             QStringLiteral("1234")),
              QStringLiteral("835727799add585ce37501ed0cc2973676125e58acdf0873bd63c4e43ca80048"));
}

// A salt text of the stored form.
constexpr const char* kSalt = "c2FsdHNhbHRzYWx0c2FsdA==";

// Every test but one derives with a single iteration behind the test seam, so that the lockout
// sequences stay fast; the seam still suspends like the worker does and can be made to fail.
class HiddenFoldersTest : public StoreTest {
protected:
    // The base class is set up first. The lambda holds this, so the derivation it installs must
    // not be called once the fixture is gone.
    void SetUp() override {
        StoreTest::SetUp();
        HiddenFoldersStore::setKeyDerivationForTesting(
            [this](QString salt, QString pin) { return derive(std::move(salt), std::move(pin)); });
    }

    // Takes its strings by value because it suspends, and references could be dangling by the time
    // it goes on.
    QCoro::Task<QString> derive(QString salt, QString pin) {
        // Counted before the suspension, so a derivation that fails later still counts as started.
        ++derivations;
        co_await QCoro::sleepFor(0ms);
        // Tested after the suspension, so the error reaches the store while it is awaiting the
        // result, not while it is making the call.
        if (failDerivation) {
            throw std::runtime_error("the worker failed");
        }
        co_return HiddenFoldersStore::pbkdf2(salt, pin, 1);
    }

    static QString text(const char* utf8) { return QString::fromUtf8(utf8); }

    std::map<QString, PreferenceValue> snapshot() {
        std::map<QString, PreferenceValue> values;
        for (const QString& key : prefs().keys()) {
            values.emplace(key, *prefs().get(key));
        }
        return values;
    }

    bool check(const char* pin) { return run(HiddenFoldersStore::checkPin(text(pin))); }
    void setPin(const char* pin) { run(HiddenFoldersStore::setPin(text(pin))); }

    int derivations = 0;
    bool failDerivation = false;
};

TEST_F(HiddenFoldersTest, TheRealDerivationRunsOffTheEventLoopAndStoresTheCurrentForm) {
    // An empty function takes out the derivation installed by SetUp(), so this test runs the real
    // one with kIterations.
    HiddenFoldersStore::setKeyDerivationForTesting({});
    bool timerFired = false;
    bool timerFiredFirst = false;
    // A zero timer fires only when the event loop turns. If setPin() blocked the thread or never
    // suspended, the flag would still be false when the task goes on.
    QTimer::singleShot(0, [&] { timerFired = true; });
    // Kept in a named variable because a coroutine lambda's captures live in the lambda object,
    // which has to outlast the suspended coroutine.
    auto task = [&]() -> QCoro::Task<void> {
        co_await HiddenFoldersStore::setPin(QStringLiteral("2468"));
        timerFiredFirst = timerFired;
    };
    run(task());
    EXPECT_TRUE(timerFiredFirst);

    const QString salt = *prefs().getString(Keys::pinSalt);
    // Base64 turns each started group of 3 bytes into 4 characters: the 16 bytes of salt give 6
    // groups and 24 characters, and the 32 bytes of hash below give 11 groups and 44.
    EXPECT_EQ(salt.size(), 24);
    EXPECT_EQ(QByteArray::fromBase64(salt.toLatin1()).size(), 16);
    const QString hash = *prefs().getString(Keys::pinHash);
    EXPECT_EQ(hash.size(), 44);
    EXPECT_EQ(hash, HiddenFoldersStore::pbkdf2(salt, QStringLiteral("2468"),
                                               HiddenFoldersStore::kIterations));
    EXPECT_TRUE(check("2468"));
    EXPECT_FALSE(check("8642"));
}

TEST_F(HiddenFoldersTest, FourWrongPinsThenTheRightOneIsTrueAndClearsTheCount) {
    setPin("1234");
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(check("0000"));
    }
    EXPECT_EQ(prefs().getInt(Keys::pinFailures), 4);
    EXPECT_TRUE(check("1234"));
    // A right PIN removes the key instead of storing 0; the four failures stayed one short of the
    // lock.
    EXPECT_FALSE(prefs().contains(Keys::pinFailures));
    EXPECT_FALSE(HiddenFoldersStore::lockoutRemaining());
}

TEST_F(HiddenFoldersTest, TheFifthWrongPinLocksForThirtySecondsEvenAgainstTheRightPin) {
    setPin("1234");
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(check("0000"));
    }
    // The fifth failure trades the count for a lock: the counter key goes, and the end of the lock
    // is stored as a point in time, 30000 ms from now.
    EXPECT_FALSE(prefs().contains(Keys::pinFailures));
    EXPECT_EQ(prefs().getInt(Keys::pinLockedUntil), nowMs() + 30000);
    EXPECT_EQ(HiddenFoldersStore::lockoutRemaining(), 30000ms);

    const int derived = derivations;
    advance(29999ms);
    EXPECT_EQ(HiddenFoldersStore::lockoutRemaining(), 1ms);
    EXPECT_FALSE(check("1234"));
    EXPECT_EQ(derivations, derived) << "nothing is hashed during a lockout";
    EXPECT_FALSE(prefs().contains(Keys::pinFailures)) << "nothing is counted during a lockout";

    advance(1ms);
    // The lock ends at exactly the stored time, so with 0 ms left there is no lockout rather than
    // one of zero length.
    EXPECT_FALSE(HiddenFoldersStore::lockoutRemaining());
    EXPECT_FALSE(check("0000"));
    EXPECT_EQ(prefs().getInt(Keys::pinFailures), 1) << "the count starts again after a lockout";
    EXPECT_TRUE(check("1234"));
}

struct LockoutCase {
    const char* name;
    std::optional<qint64> storedOffsetMs; // the stored end relative to now; none: absent
    std::optional<std::chrono::milliseconds> remaining;
    std::optional<qint64> storedOffsetAfter;
};

class PinLockout : public HiddenFoldersTest, public ::testing::WithParamInterface<LockoutCase> {};

TEST_P(PinLockout, RemainingIsAtMostThirtySecondsFromNow) {
    const LockoutCase& lockout = GetParam();
    if (lockout.storedOffsetMs) {
        ASSERT_TRUE(prefs().setInt(Keys::pinLockedUntil, nowMs() + *lockout.storedOffsetMs));
    }
    // Has to come before the key is read back, since this call may itself rewrite it: an end
    // 3'600'000 ms ahead is reported as 30000 ms and stored again as now plus 30000. Ends at -5 or
    // 0 give no value and stay stored.
    EXPECT_EQ(HiddenFoldersStore::lockoutRemaining(), lockout.remaining);
    const auto after = prefs().getInt(Keys::pinLockedUntil);
    EXPECT_EQ(after ? std::optional<qint64>(*after - nowMs()) : std::nullopt,
              lockout.storedOffsetAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PinLockout,
    ::testing::Values(LockoutCase{"Absent", std::nullopt, std::nullopt, std::nullopt},
                      LockoutCase{"Ended", -5, std::nullopt, -5},
                      LockoutCase{"EndsNow", 0, std::nullopt, 0},
                      LockoutCase{"OneMillisecondLeft", 1, 1ms, 1},
                      LockoutCase{"FullLockout", 30000, 30000ms, 30000},
                      LockoutCase{"ClockSetBackAnHour", 3'600'000, 30000ms, 30000}),
    testing_support::CaseName{});

// Salt and legacy hash fit together for the PIN 1234; the current hash key stays unset, which is
// what makes this the older form.
void storeLegacyHash(Preferences& p) {
    p.setString(Keys::pinSalt, QString::fromUtf8(kSalt));
    p.setString(Keys::pinHashLegacy,
                HiddenFoldersStore::legacyHash(QString::fromUtf8(kSalt), QStringLiteral("1234")));
}

void storePlainPin(Preferences& p) {
    p.setString(Keys::pinLegacy, QStringLiteral("1234"));
}

QCoro::Task<void> changePin() {
    co_await HiddenFoldersStore::setPin(QStringLiteral("5678"));
}

// Checking the right PIN is what moves a legacy form over, so this stands for the migration; the
// answer is dropped to fit a Task<void>.
QCoro::Task<void> checkRightPin() {
    co_await HiddenFoldersStore::checkPin(QStringLiteral("1234"));
}

// The field right is the answer expected from the check, and migrated says whether the legacy keys
// must be gone after it. A right PIN can still be refused, as the rows without a salt show.
struct MigrationCase {
    const char* name;
    std::function<void(Preferences&)> arrange;
    const char* pin;
    bool right;
    bool migrated;
};

class PinMigration : public HiddenFoldersTest,
                     public ::testing::WithParamInterface<MigrationCase> {};

TEST_P(PinMigration, ARightPinMovesALegacyFormToTheCurrentOneAndAWrongOneChangesNothing) {
    const MigrationCase& migration = GetParam();
    migration.arrange(prefs());
    EXPECT_TRUE(HiddenFoldersStore::hasPin());
    auto before = snapshot();
    EXPECT_EQ(check(migration.pin), migration.right);
    if (migration.migrated) {
        EXPECT_FALSE(prefs().contains(Keys::pinHashLegacy));
        EXPECT_FALSE(prefs().contains(Keys::pinLegacy));
        const QString salt = *prefs().getString(Keys::pinSalt);
        // The migration draws a new salt instead of reusing the old one. A plain PIN had none, so
        // there this holds in any case.
        EXPECT_NE(salt, text(kSalt));
        EXPECT_EQ(prefs().getString(Keys::pinHash),
                  HiddenFoldersStore::pbkdf2(salt, text(migration.pin), 1));
        EXPECT_TRUE(check(migration.pin));
    } else {
        auto after = snapshot();
        // A wrong PIN may raise the count; everything else has to match. Erasing a key that is
        // absent does nothing.
        before.erase(Keys::pinFailures);
        after.erase(Keys::pinFailures);
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PinMigration,
    ::testing::Values(MigrationCase{"LegacyHashRight", storeLegacyHash, "1234", true, true},
                      MigrationCase{"LegacyHashWrong", storeLegacyHash, "4321", false, false},
                      MigrationCase{"PlainLegacyRight", storePlainPin, "1234", true, true},
                      MigrationCase{"PlainLegacyWrong", storePlainPin, "12345", false, false},
                      MigrationCase{"CurrentHashWithoutSaltCannotBeTested",
                                    [](Preferences& p) {
                                        // A hash alone makes hasPin() true, but without its salt
                                        // nothing can be compared, so even the right PIN is
                                        // refused and the hash stays as it is.
                                        p.setString(Keys::pinHash, HiddenFoldersStore::pbkdf2(
                                                                       QString::fromUtf8(kSalt),
                                                                       QStringLiteral("1234"), 1));
                                    },
                                    "1234", false, false},
                      MigrationCase{"LegacyHashWithoutSaltCannotBeTested",
                                    [](Preferences& p) {
                                        p.setString(
                                            Keys::pinHashLegacy,
                                            HiddenFoldersStore::legacyHash(QString::fromUtf8(kSalt),
                                                                           QStringLiteral("1234")));
                                    },
                                    "1234", false, false}),
    testing_support::CaseName{});

TEST_F(HiddenFoldersTest, HasPinOnlyWithAHashOrANonEmptyLegacyPin) {
    EXPECT_FALSE(HiddenFoldersStore::hasPin());
    ASSERT_TRUE(prefs().setString(Keys::pinLegacy, QString()));
    EXPECT_FALSE(HiddenFoldersStore::hasPin());
    EXPECT_FALSE(check(""));
    setPin("1234");
    EXPECT_TRUE(HiddenFoldersStore::hasPin());
}

TEST_F(HiddenFoldersTest, AnEmptyPinRemovesEverythingOfThePinButNotTheHiddenFolders) {
    run(HiddenFoldersStore::setHidden(QStringLiteral("/videos/private"), true));
    setPin("1234");
    run(HiddenFoldersStore::setRecoveryAccount(QStringLiteral("uid-1")));
    // This leaves a failure count and the next line a lock that has already ended, so that all
    // five keys checked below exist before the PIN is removed.
    EXPECT_FALSE(check("0000"));
    ASSERT_TRUE(prefs().setInt(Keys::pinLockedUntil, nowMs() - 1));
    run(HiddenFoldersStore::setPin(std::nullopt));
    for (const QString& key : {Keys::pinHash, Keys::pinSalt, Keys::pinRecoveryAccount,
                               Keys::pinFailures, Keys::pinLockedUntil}) {
        EXPECT_FALSE(prefs().contains(key)) << key.toStdString();
    }
    EXPECT_FALSE(HiddenFoldersStore::hasPin());
    EXPECT_EQ(HiddenFoldersStore::hiddenFolderIds(),
              QStringList{QStringLiteral("/videos/private")});
}

TEST_F(HiddenFoldersTest, TheSamePinSetTwiceGivesTwoSaltsAndTwoHashes) {
    setPin("1234");
    const auto firstSalt = prefs().getString(Keys::pinSalt);
    const auto firstHash = prefs().getString(Keys::pinHash);
    setPin("1234");
    EXPECT_NE(prefs().getString(Keys::pinSalt), firstSalt);
    EXPECT_NE(prefs().getString(Keys::pinHash), firstHash);
    EXPECT_TRUE(check("1234"));
}

TEST_F(HiddenFoldersTest, SetPinClearsTheCountTheLockAndTheLegacyForms) {
    ASSERT_TRUE(prefs().setString(Keys::pinLegacy, QStringLiteral("1111")));
    ASSERT_TRUE(prefs().setString(Keys::pinHashLegacy, QStringLiteral("ab")));
    ASSERT_TRUE(prefs().setInt(Keys::pinFailures, 3));
    // The lock still has a second to run: setPin() is not held back by it, and unless it removed
    // the key the check at the end would be refused.
    ASSERT_TRUE(prefs().setInt(Keys::pinLockedUntil, nowMs() + 1000));
    setPin("2222");
    for (const QString& key :
         {Keys::pinLegacy, Keys::pinHashLegacy, Keys::pinFailures, Keys::pinLockedUntil}) {
        EXPECT_FALSE(prefs().contains(key)) << key.toStdString();
    }
    EXPECT_TRUE(check("2222"));
}

enum class Failure { Derivation, Write };

struct InterruptedCase {
    const char* name;
    // The PIN in its current form before the change, or none for a legacy form.
    bool currentForm;
    void (*arrangeLegacy)(Preferences&);
    QCoro::Task<void> (*operation)();
    Failure failure;
};

class InterruptedPinChange : public HiddenFoldersTest,
                             public ::testing::WithParamInterface<InterruptedCase> {};

TEST_P(InterruptedPinChange, LeavesEveryKeyAsItWasAndTheOldPinWorking) {
    const InterruptedCase& change = GetParam();
    run(HiddenFoldersStore::setHidden(QStringLiteral("/videos/private"), true));
    if (change.currentForm) {
        setPin("1234");
    } else {
        change.arrangeLegacy(prefs());
    }
    const auto before = snapshot();
    // Read after the arrangement, because setPin() has already derived once by then in the rows
    // with a current form.
    const int derived = derivations;
    if (change.failure == Failure::Derivation) {
        failDerivation = true;
    } else {
        // Refuse whatever would store the new hash, wherever it comes in the sequence.
        prefs().setFailureInjector([](const std::vector<PreferenceWrite>& writes) {
            // The batch is refused as soon as one of its writes concerns pinHash, the one key that
            // both a change and a migration must store.
            return std::any_of(writes.begin(), writes.end(), [](const PreferenceWrite& write) {
                return write.key == Keys::pinHash;
            });
        });
    }
    // The operation is started only here, with the failure already armed, because a task begins to
    // run as soon as it is created.
    EXPECT_ANY_THROW(run(change.operation()));
    EXPECT_GT(derivations, derived) << "the failure comes after the derivation started";
    // Compares every key, so neither a new salt without its hash nor a removed legacy key can go
    // unnoticed.
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(HiddenFoldersStore::hasPin());

    // Both failures are switched off first: in the legacy rows the check below repeats the
    // migration, which derives and writes again.
    failDerivation = false;
    prefs().setFailureInjector({});
    EXPECT_TRUE(check("1234"));
    EXPECT_EQ(HiddenFoldersStore::hiddenFolderIds(),
              QStringList{QStringLiteral("/videos/private")});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterruptedPinChange,
    ::testing::Values(
        InterruptedCase{"ChangeWhenTheWorkerFails", true, nullptr, changePin, Failure::Derivation},
        InterruptedCase{"ChangeWhenTheWriteIsRefused", true, nullptr, changePin, Failure::Write},
        InterruptedCase{"LegacyHashMigrationWhenTheWorkerFails", false, storeLegacyHash,
                        checkRightPin, Failure::Derivation},
        InterruptedCase{"LegacyHashMigrationWhenTheWriteIsRefused", false, storeLegacyHash,
                        checkRightPin, Failure::Write},
        InterruptedCase{"PlainPinMigrationWhenTheWorkerFails", false, storePlainPin, checkRightPin,
                        Failure::Derivation},
        InterruptedCase{"PlainPinMigrationWhenTheWriteIsRefused", false, storePlainPin,
                        checkRightPin, Failure::Write}),
    testing_support::CaseName{});

TEST_F(HiddenFoldersTest, TwoWrongPinsCheckedTogetherAreBothCounted) {
    setPin("1234");
    // Both tasks start when they are created, so two checks are under way before either is
    // finished. If each read the count before the other had stored it, the result would be 1 and
    // not 2.
    auto first = HiddenFoldersStore::checkPin(QStringLiteral("0000"));
    auto second = HiddenFoldersStore::checkPin(QStringLiteral("1111"));
    EXPECT_FALSE(run(std::move(first)));
    EXPECT_FALSE(run(std::move(second)));
    EXPECT_EQ(prefs().getInt(Keys::pinFailures), 2);
}

TEST_F(HiddenFoldersTest, ACheckStartedRightAfterAChangeSeesTheNewPin) {
    setPin("1234");
    // Started first but not yet finished when the check begins, so the check has to wait for the
    // change rather than test against 1234.
    auto change = HiddenFoldersStore::setPin(QStringLiteral("5678"));
    auto check = HiddenFoldersStore::checkPin(QStringLiteral("5678"));
    run(std::move(change));
    EXPECT_TRUE(run(std::move(check)));
}

TEST_F(HiddenFoldersTest, HidingAndShowingFoldersKeepsTheOrderTheyWereHiddenIn) {
    for (const char* folder : {"/v/b", "/v/a", "/v/b", "/v/c"}) {
        // Hiding /v/b twice leaves it in its first place, giving b, a, c. Showing a then leaves b,
        // c, and showing z, which was not hidden, changes nothing.
        run(HiddenFoldersStore::setHidden(text(folder), true));
    }
    run(HiddenFoldersStore::setHidden(QStringLiteral("/v/a"), false));
    run(HiddenFoldersStore::setHidden(QStringLiteral("/v/z"), false));
    EXPECT_EQ(HiddenFoldersStore::hiddenFolderIds(),
              (QStringList{QStringLiteral("/v/b"), QStringLiteral("/v/c")}));
    EXPECT_EQ(prefs().getStringList(Keys::hiddenFolderIds), HiddenFoldersStore::hiddenFolderIds());
}

TEST_F(HiddenFoldersTest, TheRecoveryAccountIsStoredAsGiven) {
    EXPECT_FALSE(HiddenFoldersStore::recoveryAccount());
    run(HiddenFoldersStore::setRecoveryAccount(QStringLiteral("uid-42")));
    EXPECT_EQ(HiddenFoldersStore::recoveryAccount(), QStringLiteral("uid-42"));
}

} // namespace
} // namespace store_test
