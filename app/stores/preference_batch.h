#pragma once

// The writes of one store operation, committed together in one transaction of the preferences
// store: all of them land or none does. A store keeps a damaged value aside in the same batch as
// the write that replaces it, so the unreadable text is never lost, not even by a crash in
// between. Lives on the UI thread for the duration of one operation.

#include "app/platform/preferences.h"

#include <QString>

#include <utility>
#include <vector>

class PreferenceBatch {
public:
    // Keeps the value stored under the key aside before this batch replaces or removes it: under
    // key + ".damaged", or, when that already holds another value, under key + ".damaged-<ms>"
    // (a copy kept earlier is never overwritten). Nothing happens when the key is absent or its
    // value is already kept under key + ".damaged". Logs once per value kept, when the batch has
    // landed (key names only).
    void keepAside(const QString& key);
    // keepAside(key) when `damaged` is set.
    void keepAsideIf(bool damaged, const QString& key);

    void set(const QString& key, PreferenceValue value);
    void remove(const QString& key);

    bool isEmpty() const { return m_writes.empty(); }

    // Commits every write in one transaction; throws PreferenceWriteError when the store refuses
    // it (then nothing was changed). An empty batch commits nothing.
    void commit();

private:
    bool isAsideKey(const QString& key) const;

    std::vector<PreferenceWrite> m_writes;
    // (key, where its value is kept), logged once the batch has landed.
    std::vector<std::pair<QString, QString>> m_asides;
};
