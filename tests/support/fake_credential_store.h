#pragma once

// An in-memory CredentialStore for tests, whose reads, writes and removals can each be told to
// fail (like a locked keychain or a missing Secret Service). It answers after one turn of the
// event loop, as a real store does. Test thread only.

#include "app/platform/credential_store.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace testing_support {

class FakeCredentialStore : public CredentialStore {
public:
    QCoro::Task<CredentialRead> read(QString key) override;
    QCoro::Task<void> write(QString key, QString secret) override;
    QCoro::Task<void> remove(QString key) override;

    // The stored secrets by key.
    QMap<QString, QString> secrets;
    // When set, every call of that kind fails (a read reports Failed, the others throw).
    bool failReads = false;
    bool failWrites = false;
    bool failRemoves = false;
    // The keys each call was made with, in call order (removals include keys without secrets).
    QStringList writtenKeys;
    QStringList removedKeys;
};

} // namespace testing_support
