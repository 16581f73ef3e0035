#pragma once

// The last position and duration of items that are not library videos (streams and files opened
// from outside), keyed by their address, under "stream_progress_v1": a JSON object whose members
// stand in the order they were last saved, oldest first, at most 100. Static; UI thread. Reads
// are not queued; saves run on the store's own serial queue and fail with PreferenceWriteError
// when the preferences store refuses the write.

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

// A saved position, in milliseconds.
struct StreamProgress {
    qint64 positionMs = 0;
    qint64 durationMs = 0;
    bool operator==(const StreamProgress&) const = default;
};

class StreamProgressStore {
public:
    static constexpr int kMaxAddresses = 100;

    // The member of the address when it is an array of exactly two integers, else none.
    static std::optional<StreamProgress> progressFor(const QString& address);
    // Moves the address to the end with the new pair; the addresses saved longest ago fall off.
    static QCoro::Task<void> save(QString address, qint64 positionMs, qint64 durationMs);
};
