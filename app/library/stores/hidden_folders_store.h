#pragma once

// The hidden video folders and the PIN that guards them: the set of hidden folder ids
// ("hidden_folder_ids_v1"), a salted PBKDF2-HMAC-SHA-256 hash of the PIN, the count of wrong
// attempts and a short lockout after five of them, the legacy PIN forms of older versions (read
// only to carry the PIN over) and the account that may recover a forgotten PIN.
//
// Static; UI thread. The key derivation runs on a worker of the global thread pool that shares no
// memory with the UI thread: it receives copies of the salt text and the PIN as UTF-8 and returns
// the base64 text. Changes of the folder set run on one serial queue, the PIN operations on
// another, so neither a failure count nor a PIN change can be lost to an interleaving. A PIN is
// derived first and then written together with its salt (and the removal of the legacy forms) in
// one transaction: a failed derivation or write, or a crash, never leaves hidden folders without
// a working PIN. Operations fail with PreferenceWriteError when the preferences store refuses a
// write, and with the derivation's failure when the worker fails; no key changes then.

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class HiddenFoldersStore {
public:
    static constexpr int kIterations = 100000;
    static constexpr int kMaxFailures = 5;
    static constexpr std::chrono::milliseconds kLockout{30000};

    // The hidden folder ids, each once, in the order they were hidden.
    static QStringList hiddenFolderIds();
    // Adds the id to the set (hidden) or removes it, and writes the set.
    static QCoro::Task<void> setHidden(QString folderId, bool hidden);

    // A current hash, a legacy hash or a non-empty legacy PIN is stored.
    static bool hasPin();
    // Sets the PIN (new salt, new hash, legacy forms, failure count and lockout removed), or for
    // an absent or empty PIN removes it together with the recovery account. Never changes the
    // hidden folder ids.
    static QCoro::Task<void> setPin(std::optional<QString> pin);
    // True when the PIN is right (a legacy form is then moved to the current one). A wrong PIN
    // is counted; the fifth in a row starts a lockout of 30 seconds, during which every check
    // answers false at once without counting.
    static QCoro::Task<bool> checkPin(QString pin);
    // The time left of the current lockout, at most 30 seconds (a stored end further ahead, as
    // after the clock was set back, is cut to 30 seconds from now); none when not locked.
    static std::optional<std::chrono::milliseconds> lockoutRemaining();

    static std::optional<QString> recoveryAccount();
    static QCoro::Task<void> setRecoveryAccount(QString account);

    // PBKDF2 with HMAC-SHA-256 of the PIN's UTF-8 bytes over the salt text's UTF-8 bytes (the
    // base64 text itself), one 32-byte block, as standard base64. Pure; any thread.
    static QString pbkdf2(const QString& salt, const QString& pin, int iterations);
    // The legacy form: lower-case hex SHA-256 of the salt text, ":" and the PIN.
    static QString legacyHash(const QString& salt, const QString& pin);

    // Replaces the derivation of the current hash (tests); an empty function restores the real
    // one on the worker.
    using KeyDerivation = std::function<QCoro::Task<QString>(QString salt, QString pin)>;
    static void setKeyDerivationForTesting(KeyDerivation derivation);
};
