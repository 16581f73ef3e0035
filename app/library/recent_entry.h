#pragma once

// One recently opened library video with the time it was opened and its last position and
// duration in milliseconds. A plain value.

#include "app/stores/stored_value.h"

#include <QDateTime>
#include <QString>

#include <optional>

class RecentEntry {
public:
    QString assetId; // "id": the video's MediaAsset id
    QString name;    // "name": the title shown for it
    QDateTime time;  // "time": when it was last opened (ms since the epoch in JSON)
    qint64 pos = 0;  // "pos": last position in ms
    qint64 dur = 0;  // "dur": duration in ms at that time

    // All five members; `time` as whole milliseconds since the epoch (0 when unset).
    nlohmann::ordered_json toJson() const;

    // None unless the value is an object with a text "id". A member of the wrong type (or a time
    // beyond 100,000,000 days from the epoch, the range of a date-time) reads as absent and sets
    // `lossy`.
    static std::optional<RecentEntry> fromJson(const nlohmann::ordered_json& json,
                                               bool* lossy = nullptr);

    bool operator==(const RecentEntry&) const = default;
};
