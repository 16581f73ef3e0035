#pragma once

// CredentialStore over QtKeychain: the desktop's Secret Service (gnome-keyring, KWallet) under
// one service name per user of the store. Never falls back to storing in the clear: without a
// keychain every call fails. UI thread.

#include "app/platform/credential_store.h"

class KeychainCredentialStore : public CredentialStore {
public:
    // The service name groups this store's keys in the keychain (e.g. "Vexalune WebDAV").
    explicit KeychainCredentialStore(QString service);

    QCoro::Task<CredentialRead> read(QString key) override;
    QCoro::Task<void> write(QString key, QString secret) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};
