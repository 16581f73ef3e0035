#pragma once

// The platform's secure store of secrets (passwords, keys), one secret per key. The interface
// keeps the backend replaceable: the program uses KeychainCredentialStore, tests a fake.
// Asynchronous; a store is used on the thread whose event loop runs its tasks (the UI thread).

#include <qcoro/qcorotask.h>

#include <QString>

#include <stdexcept>

// What a read found. A failed read says nothing about the secret: it may exist all the same.
struct CredentialRead {
    enum class Status { Found, NoEntry, Failed };

    Status status = Status::Failed;
    // The secret, when found.
    QString secret;
};

// A write or removal that the store refused. Its text names the store's reason, never a secret.
class CredentialStoreError : public std::runtime_error {
public:
    explicit CredentialStoreError(const QString& reason)
        : std::runtime_error("the credential store failed: " + reason.toStdString()) {}
};

class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // Never throws: a failure is reported as Status::Failed.
    virtual QCoro::Task<CredentialRead> read(QString key) = 0;
    // Stores the secret under the key, replacing what was there; throws CredentialStoreError.
    virtual QCoro::Task<void> write(QString key, QString secret) = 0;
    // Removes the key's secret; a key without one is no failure. Throws CredentialStoreError.
    virtual QCoro::Task<void> remove(QString key) = 0;
};
