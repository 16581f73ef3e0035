#pragma once

// The library videos opened most recently, newest first, at most 50, each id once, under
// "recent_opened_v1". Static; UI thread. Reads are not queued; every change runs on the store's
// own serial queue and re-reads the key. A change fails with PreferenceWriteError when the
// preferences store refuses its write.

#include "app/library/recent_entry.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class PreferenceBatch;

class RecentStore {
public:
    static constexpr int kMaxEntries = 50;

    // Newest first. Elements without a text "id" are skipped.
    static QList<RecentEntry> all();
    // The first entry with that id.
    static std::optional<RecentEntry> progressFor(const QString& id);

    // Moves the video to the front (or adds it) with the time now, keeping its position and
    // duration; the entries beyond 50 fall off.
    static QCoro::Task<void> recordOpened(QString id, QString title);
    // Replaces pos and dur of the entry with that id; writes nothing when there is none.
    static QCoro::Task<void> updateProgress(QString id, qint64 positionMs, qint64 durationMs);
    // Replaces the name of the entry with that id; writes nothing when there is none.
    static QCoro::Task<void> rename(QString id, QString name);
    // Removes every entry with one of the ids and writes (also when none was there).
    static QCoro::Task<void> removeAll(QStringList ids);
    // Gives every entry whose id is a key of `moves` its new id, keeping its place, name and
    // position.
    static void stageCarry(PreferenceBatch& batch, const QHash<QString, QString>& moves);
    static QCoro::Task<void> remove(QString id);
};
