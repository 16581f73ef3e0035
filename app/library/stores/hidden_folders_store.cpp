/*
 * Stores a set of hidden folder ids and a PIN with its failure count and lockout, all in the
 * preferences. Setting a PIN derives a salted hash on a worker and commits it in one batch.
 * Checking one first asks for a running lockout, then compares against the strongest stored form,
 * moves an older form over on success, and counts a failure otherwise. Folder changes and PIN
 * operations use separate serial queues, so a slow derivation does not hold up hiding a folder.
 */
#include "app/library/stores/hidden_folders_store.h"

#include "app/async/serial_queue.h"
#include "app/platform/preferences.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/store_clock.h"
#include "app/stores/store_logging.h"
#include "app/stores/stored_value.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <array>

namespace {

// Must stay a multiple of 4, because newSalt() fills whole 32-bit words: 16 bytes are 4 words.
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

async::SerialQueue& writes() {
    static async::SerialQueue value;
    return value;
}

// Checking and setting a PIN share this queue, because both wait for a derivation midway and write
// the same keys afterwards.
async::SerialQueue& pinQueue() {
    static async::SerialQueue value;
    return value;
}

HiddenFoldersStore::KeyDerivation& customDerivation() {
    static HiddenFoldersStore::KeyDerivation value;
    return value;
}

QByteArray pbkdf2Utf8(const QByteArray& salt, const QByteArray& pin, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin, salt, iterations,
                                              kHashBytes)
        .toBase64();
}

// The `_hash` of the PIN: derived on a worker that receives only its own copies.
QCoro::Task<QString> derive(QString salt, QString pin) {
    // An empty std::function is false here, which selects the real derivation below.
    if (const auto& custom = customDerivation()) {
        co_return co_await custom(std::move(salt), std::move(pin));
    }
    QFuture<QByteArray> future =
        QtConcurrent::run([saltUtf8 = salt.toUtf8(), pinUtf8 = pin.toUtf8()] {
            return pbkdf2Utf8(saltUtf8, pinUtf8, HiddenFoldersStore::kIterations);
        });
    const QByteArray derived = co_await future;
    co_return QString::fromLatin1(derived);
}

// Compares without an early exit, so the time taken tells nothing of where they differ.
bool equalConstantTime(const QByteArray& a, const QByteArray& b) {
    // Two derived hashes have the same length whatever the PIN: 32 bytes make 44 base64
    // characters.
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Any differing bit stays set through the remaining rounds, so the result is zero only
        // when all bytes match.
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

QString newSalt() {
    std::array<quint32, kSaltBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), kSaltBytes);
    return QString::fromLatin1(bytes.toBase64());
}

// Runs inside a job of pinQueue(). checkPinNow() calls it directly, as going through setPin()
// would queue it behind the very job that waits for it.
QCoro::Task<void> setPinNow(std::optional<QString> pin) {
    PreferenceBatch batch;
    if (pin && !pin->isEmpty()) {
        const QString salt = newSalt();
        // The salt's base64 text, not its decoded bytes, goes into the derivation and is stored,
        // so a later check must pass the same text.
        const QString hash = co_await derive(salt, *pin);
        batch.set(PreferenceKeys::pinSalt, salt);
        batch.set(PreferenceKeys::pinHash, hash);
    } else {
        batch.remove(PreferenceKeys::pinHash);
        batch.remove(PreferenceKeys::pinSalt);
        batch.remove(PreferenceKeys::pinRecoveryAccount);
    }
    // Dropped on both branches: a leftover older form would still make hasPin() true after the PIN
    // was removed.
    batch.remove(PreferenceKeys::pinLegacy);
    batch.remove(PreferenceKeys::pinHashLegacy);
    batch.remove(PreferenceKeys::pinFailures);
    batch.remove(PreferenceKeys::pinLockedUntil);
    batch.commit();
}

QCoro::Task<bool> checkPinNow(QString pin) {
    // Comes before any comparison, so during a lockout even the right PIN is refused and no
    // derivation is started.
    if (HiddenFoldersStore::lockoutRemaining()) {
        co_return false;
    }
    Preferences& preferences = Preferences::instance();
    const auto salt = preferences.getString(PreferenceKeys::pinSalt);
    const auto current = preferences.getString(PreferenceKeys::pinHash);
    const auto legacy = preferences.getString(PreferenceKeys::pinHashLegacy);
    bool right = false;
    // The current hash takes precedence; an older form is looked at only when no usable pair of
    // salt and current hash exists.
    if (salt && current) {
        const QString derived = co_await derive(*salt, pin);
        right = equalConstantTime(derived.toUtf8(), current->toUtf8());
    } else if (salt && legacy) {
        right = equalConstantTime(HiddenFoldersStore::legacyHash(*salt, pin).toUtf8(),
                                  legacy->toUtf8());
        if (right) {
            // The PIN's text is known only now, which makes a successful check the moment to
            // replace the old hash with a current one.
            co_await setPinNow(pin);
        }
    } else {
        const auto plain = preferences.getString(PreferenceKeys::pinLegacy);
        // An empty stored text never matches, in line with hasPin(), which does not count it as a
        // PIN.
        right = plain && !plain->isEmpty() && equalConstantTime(plain->toUtf8(), pin.toUtf8());
        if (right) {
            co_await setPinNow(pin);
        }
    }
    PreferenceBatch batch;
    if (right) {
        batch.remove(PreferenceKeys::pinFailures);
        batch.commit();
        co_return true;
    }
    // Read after the derivation's wait. A damaged count (negative or huge) is brought into
    // range rather than trusted.
    const qint64 stored = Preferences::instance().getInt(PreferenceKeys::pinFailures).value_or(0);
    // Clamping before adding keeps the sum from overflowing. A stored 4 becomes 5 and starts the
    // lockout, -3 becomes 1, and a huge value becomes 6, which locks as well.
    const qint64 failures = std::clamp<qint64>(stored, 0, HiddenFoldersStore::kMaxFailures) + 1;
    if (failures < HiddenFoldersStore::kMaxFailures) {
        batch.set(PreferenceKeys::pinFailures, failures);
    } else {
        // The count restarts with the lockout, so five new attempts are available once it ends.
        batch.remove(PreferenceKeys::pinFailures);
        batch.set(PreferenceKeys::pinLockedUntil,
                  StoreClock::nowMs() + HiddenFoldersStore::kLockout.count());
    }
    batch.commit();
    co_return false;
}

} // namespace

QStringList HiddenFoldersStore::hiddenFolderIds() {
    return StoredValue::readIdSet(PreferenceKeys::hiddenFolderIds).ids;
}

QCoro::Task<void> HiddenFoldersStore::setHidden(QString folderId, bool hidden) {
    return writes().run([folderId = std::move(folderId), hidden] {
        StoredValue::IdSetRead stored = StoredValue::readIdSet(PreferenceKeys::hiddenFolderIds);
        if (hidden) {
            // Hiding a folder twice keeps its first place in the list; the set is written either
            // way.
            if (!stored.ids.contains(folderId)) {
                stored.ids.append(folderId);
            }
        } else {
            stored.ids.removeOne(folderId);
        }
        PreferenceBatch batch;
        batch.keepAsideIf(stored.damaged, PreferenceKeys::hiddenFolderIds);
        batch.set(PreferenceKeys::hiddenFolderIds, stored.ids);
        batch.commit();
    });
}

bool HiddenFoldersStore::hasPin() {
    Preferences& preferences = Preferences::instance();
    // Presence alone decides for the hashes; their values are not read.
    if (preferences.contains(PreferenceKeys::pinHash) ||
        preferences.contains(PreferenceKeys::pinHashLegacy)) {
        return true;
    }
    if (!preferences.contains(PreferenceKeys::pinLegacy)) {
        return false;
    }
    // A legacy PIN of another stored type still means a PIN was set: err on the guarded side.
    const auto plain = preferences.getString(PreferenceKeys::pinLegacy);
    return !plain || !plain->isEmpty();
}

QCoro::Task<void> HiddenFoldersStore::setPin(std::optional<QString> pin) {
    // The PIN is passed by value, so the coroutine keeps its own copy while it waits for the
    // derivation.
    return pinQueue().run([pin = std::move(pin)] { return setPinNow(pin); });
}

QCoro::Task<bool> HiddenFoldersStore::checkPin(QString pin) {
    return pinQueue().run([pin = std::move(pin)] { return checkPinNow(pin); });
}

std::optional<std::chrono::milliseconds> HiddenFoldersStore::lockoutRemaining() {
    Preferences& preferences = Preferences::instance();
    const qint64 lockedUntil = preferences.getInt(PreferenceKeys::pinLockedUntil).value_or(0);
    const qint64 now = StoreClock::nowMs();
    qint64 remaining = 0;
    // The difference can overflow only when the two times have opposite signs. An end far ahead
    // then becomes 30001 ms, which the cut below reduces, and one far in the past becomes 0,
    // meaning not locked.
    if (__builtin_sub_overflow(lockedUntil, now, &remaining)) {
        remaining = lockedUntil > now ? kLockout.count() + 1 : 0;
    }
    if (remaining > kLockout.count()) {
        // An end 90000 ms ahead is stored again as 30000 ms from now. Without storing it, each
        // query would answer 30 seconds anew and the lockout would not count down until the old
        // end came near.
        remaining = kLockout.count();
        // The answer stays right even if this write is refused; the next query cuts it again.
        if (!preferences.setInt(PreferenceKeys::pinLockedUntil, now + remaining)) {
            qCWarning(lcStores) << "Could not shorten the stored PIN lockout";
        }
    }
    // An end that has passed is left in the preferences; it simply yields zero or less here.
    if (remaining < 1) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(remaining);
}

std::optional<QString> HiddenFoldersStore::recoveryAccount() {
    return Preferences::instance().getString(PreferenceKeys::pinRecoveryAccount);
}

QCoro::Task<void> HiddenFoldersStore::setRecoveryAccount(QString account) {
    PreferenceBatch batch;
    batch.set(PreferenceKeys::pinRecoveryAccount, account);
    batch.commit();
    // There is nothing to wait for, but being a coroutine makes a failed commit reach the caller
    // through the task.
    co_return;
}

QString HiddenFoldersStore::pbkdf2(const QString& salt, const QString& pin, int iterations) {
    return QString::fromLatin1(pbkdf2Utf8(salt.toUtf8(), pin.toUtf8(), iterations));
}

QString HiddenFoldersStore::legacyHash(const QString& salt, const QString& pin) {
    // The salt goes in as its stored text, undecoded, and the hex form must match the stored hash
    // character for character.
    const QByteArray input = salt.toUtf8() + ':' + pin.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

void HiddenFoldersStore::setKeyDerivationForTesting(KeyDerivation derivation) {
    customDerivation() = std::move(derivation);
}
