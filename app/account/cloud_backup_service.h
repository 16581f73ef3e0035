#pragma once

// The signed-in user's one backup in the cloud back end's document store (users/<uid>/data/
// backup): the backup document's JSON text and the server's time of the write. Every failure is
// an AccountException: `unavailable` without a back end or a signed-in user, before any request;
// `network` when no answer came within the time limit (20 s) or the store is unreachable;
// `tooManyRequests`; else `unknown`. Static; UI thread.

#include "app/account/account_error.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

class CloudBackupService {
public:
    // The longest backup text, in UTF-8 bytes: the store's own limit on a document's field counts
    // bytes, so a text of many non-ASCII characters is held to it too.
    static constexpr qsizetype kMaxBytes = 1'000'000;

    // Replaces the stored backup; a text over kMaxBytes fails with `unknown` and writes nothing.
    static QCoro::Task<void> upload(QString json);
    // The stored text; none when there is no backup (or its text field is not text).
    static QCoro::Task<std::optional<QString>> download();
    // When the stored backup was written, in local time; none when there is none.
    static QCoro::Task<std::optional<QDateTime>> lastBackup();
    static QCoro::Task<void> deleteBackup();

    // The time limit of each call (tests); none restores 20 seconds.
    static void setTimeLimitForTesting(std::optional<std::chrono::milliseconds> limit);
};
