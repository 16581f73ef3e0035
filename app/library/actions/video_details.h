#pragma once

// What the details dialog of a video shows: its rows, label and value, in order, and the length
// text. Pure functions of their inputs; any thread (the texts come from the given catalogue).

#include "app/l10n/app_strings.h"
#include "app/models/media_asset.h"

#include <QList>
#include <QString>

#include <optional>

struct DetailRow {
    QString label;
    QString value;
    bool operator==(const DetailRow&) const = default;
};

// The length of a video as text: "mm:ss" below an hour ("00:00", "59:59"), else "h:mm:ss".
QString formatLength(qint64 seconds);

// "Name" always (the title, or "Video"); "Location" (the folder part of the path) when a file
// was found; "Size" when its length was read; "Resolution" ("w × h") when both are above 0;
// "Duration" always; "Date" (the creation time in local time, "yyyy-MM-dd hh:mm"; "" when it is
// unknown) always; "Format" when the MIME type is known.
QList<DetailRow> videoDetailRows(const MediaAsset& video, const std::optional<QString>& path,
                                 std::optional<qint64> length, const AppStrings& texts);
