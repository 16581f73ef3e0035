#pragma once

// One video in the phone media store's trash, as the files channel lists it. A plain value; no
// thread affinity.

#include "engine/encodable_value.h"

#include <QDateTime>
#include <QString>

#include <optional>

class TrashedVideo {
public:
    QString id;
    QString name;                     // "" when absent
    qint64 size = 0;                  // bytes; 0 when absent
    std::optional<QDateTime> expires; // when the platform empties it from the trash (local)
    std::optional<QDateTime> deleted; // when it went into the trash (UTC; kept until emptied)

    // From {"id": text, "name": text, "size": number, "expires": seconds since the epoch}. None
    // when "id" is not a text, or "name" or "size" is present with another kind. "size" drops
    // any fraction; "expires" (and the desktop's "deleted") count only as an integer of at
    // least 1.
    static std::optional<TrashedVideo> fromMap(const engine::EncodableMap& map);
};
