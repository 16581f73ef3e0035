#pragma once

// The network streams the user played or entered, newest first, under "stream_history_v2": every
// pinned entry first, then at most 20 unpinned ones. Carries the older "stream_history_v1" (a list
// of URL texts) over at the first change and removes it then. Also the recognisers of playable
// addresses in pasted, shared and typed text.
//
// Static operations; the one instance only carries `revision`, which rises after every write of
// the history through this store. UI thread. Reads are not queued; changes run on the store's own
// serial queue and fail with PreferenceWriteError when the preferences store refuses the write.

#include "app/network/stream_entry.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PreferenceBatch;
class QJSEngine;
class QQmlEngine;

// The named values of StreamHistoryStore::add; each one absent unless given.
struct StreamAddOptions {
    std::optional<QString> name = std::nullopt;
    std::optional<StreamEntry::Headers> headers = std::nullopt;
    std::optional<bool> playlist = std::nullopt;
};

class StreamHistoryStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    static constexpr int kMaxUnpinned = 20;

    static StreamHistoryStore* instance();
    static StreamHistoryStore* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // 0 at start; +1 after every write of the history by this store.
    int revision() const { return m_revision; }

    // The history: the readable entries of "stream_history_v2", then every legacy URL that none
    // of them has.
    static QList<StreamEntry> entries();

    // Adds the address at the front, or brings it there: a name given earlier wins over the new
    // one, while given headers and the list flag replace the old ones.
    static QCoro::Task<void> add(QString url, StreamAddOptions options = {});
    // Removes every entry with that url; always writes.
    static QCoro::Task<void> remove(QString url);
    // The trimmed name, or no name when it trims to nothing; writes nothing for an unknown url.
    static QCoro::Task<void> rename(QString url, QString name);
    // Writes nothing for an unknown url.
    static QCoro::Task<void> setPinned(QString url, bool pinned);
    // Removes every unpinned entry; always writes.
    static QCoro::Task<void> clear();
    // Writes the given list as the history (pinned first, 20 unpinned at most).
    static QCoro::Task<void> restore(QList<StreamEntry> entries);
    // restore()'s writes, put into the caller's batch instead of committed. Synchronous: call it
    // and commit the batch without waiting in between, then call notifyRestored().
    static void stageRestore(PreferenceBatch& batch, QList<StreamEntry> entries);
    // Raises `revision` for a history written through stageRestore once its batch has landed.
    static void notifyRestored();

    // The trimmed text as an address when its host is not empty and its scheme is http, https,
    // rtsp, rtmp, rtmps or mms (any case).
    static std::optional<QUrl> parsePlayable(const QString& text);
    // The first such address anywhere in the text (up to the next white space).
    static std::optional<QUrl> findPlayable(const QString& text);
    // An address typed by the user; a bare host name (with a dot before the first "/") gets
    // "https://" put in front.
    static std::optional<QUrl> parseTyped(const QString& text);

Q_SIGNALS:
    void revisionChanged();

private:
    StreamHistoryStore() = default;
    void raiseRevision();

    int m_revision = 0;
};
