#pragma once

// The tags of the song that the shared player has open, as libmpv reports them (its
// "metadata/list" properties): keys in lower case, in the order libmpv lists them, a later equal
// key replacing the earlier value in its place. UI thread.

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class MpvBackend;
class ScreenTimers;

class SongTags {
public:
    // At most this many tags are read, in at most kTries reads kRetry apart.
    static constexpr int kMostTags = 64;
    static constexpr int kTries = 3;
    static constexpr std::chrono::milliseconds kRetry{300};

    // Reads the tags; empty without a libmpv back end, when the player lists none in time, or
    // when `superseded` turns true (checked after every read). A tag that cannot be read is
    // left out.
    static QCoro::Task<SongTags> read(MpvBackend* mpv, ScreenTimers& timers,
                                      std::function<bool()> superseded);

    const QStringList& keys() const { return m_keys; }
    // The value of a key (lower case); empty when absent.
    QString value(const QString& key) const { return m_values.value(key); }
    bool isEmpty() const { return m_keys.isEmpty(); }

    void insert(const QString& key, const QString& value);

private:
    QStringList m_keys;
    QHash<QString, QString> m_values;
};
