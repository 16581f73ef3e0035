/*
 * Each operation follows the same path: makeJob configures a keychain job, run starts it and
 * suspends until it finishes, and the job's error code is then mapped to an outcome. Reading
 * reports failure through the result's status, while writing and removing throw
 * CredentialStoreError, so callers handle the two differently.
 */
#include "app/platform/keychain_credential_store.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <QLoggingCategory>

#include <memory>

namespace {
Q_LOGGING_CATEGORY(lcCredentials, "vexalune.credentials")

// Jobs are owned here rather than deleting themselves, so a job is never gone while awaited.
template <class Job> std::unique_ptr<Job> makeJob(const QString& service, const QString& key) {
    auto job = std::make_unique<Job>(service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Takes the job by reference, so the caller has to keep it alive until the await returns; the
// callers hold it in a unique_ptr in their own coroutine frame.
QCoro::Task<void> run(QKeychain::Job& job) {
    // A job that fails at once (no backend) reports inside start(), before any wait is in place.
    bool finished = false;
    const QMetaObject::Connection connection =
        QObject::connect(&job, &QKeychain::Job::finished, &job, [&finished] { finished = true; });
    job.start();
    // Waiting for a signal that was already emitted would never resume, hence the flag is tested
    // first.
    if (!finished) {
        co_await qCoro(&job, &QKeychain::Job::finished);
    }
    // The job outlives this coroutine, and the handler refers to a local of its frame, so the
    // connection is cut before that local goes away.
    QObject::disconnect(connection);
}
} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<CredentialRead> KeychainCredentialStore::read(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(*job);
    CredentialRead result;
    switch (job->error()) {
    case QKeychain::NoError:
        result.status = CredentialRead::Status::Found;
        result.secret = job->textData();
        break;
    // A missing entry is an ordinary answer, kept apart from a failure and not logged.
    case QKeychain::EntryNotFound:
        result.status = CredentialRead::Status::NoEntry;
        break;
    default:
        qCWarning(lcCredentials) << "reading a secret failed:" << job->errorString();
        result.status = CredentialRead::Status::Failed;
        break;
    }
    co_return result;
}

QCoro::Task<void> KeychainCredentialStore::write(QString key, QString secret) {
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(secret);
    co_await run(*job);
    if (job->error() != QKeychain::NoError) {
        qCWarning(lcCredentials) << "storing a secret failed:" << job->errorString();
        throw CredentialStoreError(job->errorString());
    }
}

QCoro::Task<void> KeychainCredentialStore::remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(*job);
    // Removing a key that isn't stored counts as success, so a repeated removal doesn't throw.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        qCWarning(lcCredentials) << "removing a secret failed:" << job->errorString();
        throw CredentialStoreError(job->errorString());
    }
}
