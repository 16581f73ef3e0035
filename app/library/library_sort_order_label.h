#pragma once

// What each LibrarySortOrder means: its stored name, its label and its sort key. Stateless and
// static; the sort may run on any thread (it only reads the assets and the sizes map).

#include "app/models/media_asset.h"
#include "app/library/library_sort_order.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

class AppStrings;

class LibrarySortOrderLabel {
public:
    // Sizes in bytes by asset id; a missing id counts as 0 bytes.
    using Sizes = QHash<QString, qint64>;

    // All eight values in their declared order.
    static const std::array<LibrarySortOrder, 8>& all();

    // The value's name as stored, e.g. "sizeLargest".
    static QString name(LibrarySortOrder order);
    // The value of that name; none for any other text (names are matched exactly).
    static std::optional<LibrarySortOrder> fromName(QStringView name);

    // The label of the sort picker, from the catalogue.
    static QString label(LibrarySortOrder order, const AppStrings& strings);

    // Sorts the list in place by the order's key: the creation time (an asset without one counts
    // as the oldest), the lower-cased title compared code unit by code unit (absent = empty
    // text), the duration in seconds, or the size from `sizes` (read only by the two size
    // orders). Assets with equal keys keep their relative order.
    static void sort(LibrarySortOrder order, QList<MediaAssetPtr>& list, const Sizes& sizes);
};
