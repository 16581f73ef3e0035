#pragma once

// The spectra already computed, one file each in a cache folder, named by a hash of the song's
// path, size and modification time: a changed or replaced file misses. A hit marks its entry as
// used; after a store the least recently used entries beyond the cap are removed. Entries
// that do not hold a valid spectrum header are ignored. Safe to use from one thread at a time
// per folder (the spectrum worker).

#include <QByteArray>
#include <QString>

#include <optional>

class SpectrumCache {
public:
    static constexpr int kMaxEntries = 400;
    // No entry larger than this is read back.
    static constexpr qint64 kMaxEntryBytes = 8 * 1024 * 1024;

    // Keeps at most maxEntries spectra in the folder.
    explicit SpectrumCache(QString folder, int maxEntries = kMaxEntries);

    // The stored bytes for the file as it is now; none when absent, stale or unreadable.
    std::optional<QByteArray> find(const QString& path) const;
    // Stores the bytes for the file as it is now (atomically); false when it cannot.
    bool store(const QString& path, const QByteArray& bytes) const;

    const QString& folder() const { return folder_; }

private:
    std::optional<QString> entryFor(const QString& path) const;
    void prune() const;

    QString folder_;
    int maxEntries_;
};
