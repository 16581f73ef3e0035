#pragma once

// The failure of a store operation whose write the preferences store refused. The operation's
// task fails with it; nothing of that operation was stored (every write is one transaction).

#include <QString>

#include <stdexcept>

class PreferenceWriteError : public std::runtime_error {
public:
    explicit PreferenceWriteError(const QString& key)
        : std::runtime_error("the preferences store refused the write of " + key.toStdString()),
          m_key(key) {}

    // The first key of the refused batch (a key name, never a value).
    const QString& key() const { return m_key; }

private:
    QString m_key;
};
