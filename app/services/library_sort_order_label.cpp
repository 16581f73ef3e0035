/*
 * Sorts lists of media assets by date, title, duration or size, and turns sort orders into names,
 * back again, and into labels in the app's language. One table pairs orders with names and feeds
 * all(), name() and fromName(), while sort() and label() switch over the enum. Sorting computes
 * one key per asset, sorts indexes by those keys, then moves the assets into place. A new order
 * therefore needs a table row, larger array sizes and a case in both switches.
 */
#include "app/services/library_sort_order_label.h"

#include "app/l10n/app_strings.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <numeric>
#include <vector>

namespace {

struct OrderName {
    LibrarySortOrder order;
    const char16_t* name;
};

// The row order is the order all() returns, and the first row is what name() falls back to.
constexpr std::array<OrderName, 8> kNames{{
    {LibrarySortOrder::dateNewest, u"dateNewest"},
    {LibrarySortOrder::dateOldest, u"dateOldest"},
    {LibrarySortOrder::nameAZ, u"nameAZ"},
    {LibrarySortOrder::nameZA, u"nameZA"},
    {LibrarySortOrder::durationLongest, u"durationLongest"},
    {LibrarySortOrder::durationShortest, u"durationShortest"},
    {LibrarySortOrder::sizeLargest, u"sizeLargest"},
    {LibrarySortOrder::sizeSmallest, u"sizeSmallest"},
}};

// Sorts by precomputed keys (computed once per asset, not once per comparison, which keeps 50,000
// titles well inside the frame budget); the index breaks ties, so equal keys keep their order.
template <class Key, class Less>
void sortByKeys(QList<MediaAssetPtr>& list, const std::vector<Key>& keys, Less less) {
    // Indexes are sorted instead of assets, so the keys stay put and each asset pointer moves
    // once. Ascending keys 30, 10, 20 give the order 1, 2, 0.
    std::vector<qsizetype> order(static_cast<std::size_t>(list.size()));
    std::iota(order.begin(), order.end(), qsizetype{0});
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const Key& left = keys[static_cast<std::size_t>(a)];
        const Key& right = keys[static_cast<std::size_t>(b)];
        if (less(left, right)) {
            return true;
        }
        // Asking both ways round finds equality from the one comparison given. With descending
        // keys 5, 7, 5 the result is 1, 0, 2: the two fives stay in list order.
        if (less(right, left)) {
            return false;
        }
        return a < b;
    });
    QList<MediaAssetPtr> sorted;
    sorted.reserve(list.size());
    for (const qsizetype index : order) {
        // Each index occurs once, so no pointer is moved out twice; the emptied list is replaced
        // right after the loop.
        sorted.append(std::move(list[index]));
    }
    list = std::move(sorted);
}

template <class Key, class KeyOf>
std::vector<Key> keysOf(const QList<MediaAssetPtr>& list, KeyOf keyOf) {
    std::vector<Key> keys;
    keys.reserve(static_cast<std::size_t>(list.size()));
    for (const MediaAssetPtr& asset : list) {
        // The key at a position belongs to the asset at the same position, so the list must not
        // change before it is sorted. Null pointers are not allowed in it.
        keys.push_back(keyOf(*asset));
    }
    return keys;
}

template <class Key, class KeyOf>
void sortBy(QList<MediaAssetPtr>& list, bool descending, KeyOf keyOf) {
    const std::vector<Key> keys = keysOf<Key>(list, keyOf);
    // Descending flips the comparison rather than reversing the result, which would also reverse
    // assets with equal keys.
    if (descending) {
        sortByKeys(list, keys, std::greater<Key>());
    } else {
        sortByKeys(list, keys, std::less<Key>());
    }
}

// An asset without a creation time sorts as the oldest.
qint64 createdKey(const MediaAsset& asset) {
    // The smallest value puts such an asset last under dateNewest and first under dateOldest.
    return asset.createdSeconds.value_or(std::numeric_limits<qint64>::min());
}

// QString's operator< compares UTF-16 code units, as the order asks.
QString titleKey(const MediaAsset& asset) {
    // Lower case makes "apple" come before "Zoo"; by raw code units the capital Z would come
    // first. A missing title gives an empty key, which sorts before any other title.
    return asset.title ? asset.title->toLower() : QString();
}

} // namespace

const std::array<LibrarySortOrder, 8>& LibrarySortOrderLabel::all() {
    // The array is filled from the table once, at the first call; later calls return the same one.
    static const std::array<LibrarySortOrder, 8> orders = [] {
        std::array<LibrarySortOrder, 8> values{};
        std::transform(kNames.begin(), kNames.end(), values.begin(),
                       [](const OrderName& entry) { return entry.order; });
        return values;
    }();
    return orders;
}

QString LibrarySortOrderLabel::name(LibrarySortOrder order) {
    for (const OrderName& entry : kNames) {
        if (entry.order == order) {
            return QString::fromUtf16(entry.name);
        }
    }
    // A value that is not in the table gets the first row's name, dateNewest.
    return QString::fromUtf16(kNames.front().name);
}

std::optional<LibrarySortOrder> LibrarySortOrderLabel::fromName(QStringView name) {
    for (const OrderName& entry : kNames) {
        // The match is exact, case included: "nameaz" finds nothing, and the caller picks its own
        // default.
        if (name == QStringView(entry.name)) {
            return entry.order;
        }
    }
    return std::nullopt;
}

void LibrarySortOrderLabel::sort(LibrarySortOrder order, QList<MediaAssetPtr>& list,
                                 const Sizes& sizes) {
    // An asset with no known size counts as 0, so it ends up last under sizeLargest and first
    // under sizeSmallest.
    const auto sizeKey = [&sizes](const MediaAsset& asset) { return sizes.value(asset.id, 0); };
    const auto durationKey = [](const MediaAsset& asset) { return asset.durationSeconds; };
    switch (order) {
    case LibrarySortOrder::dateNewest:
        sortBy<qint64>(list, true, createdKey);
        return;
    case LibrarySortOrder::dateOldest:
        sortBy<qint64>(list, false, createdKey);
        return;
    case LibrarySortOrder::nameAZ:
        sortBy<QString>(list, false, titleKey);
        return;
    case LibrarySortOrder::nameZA:
        sortBy<QString>(list, true, titleKey);
        return;
    case LibrarySortOrder::durationLongest:
        sortBy<qint64>(list, true, durationKey);
        return;
    case LibrarySortOrder::durationShortest:
        sortBy<qint64>(list, false, durationKey);
        return;
    case LibrarySortOrder::sizeLargest:
        sortBy<qint64>(list, true, sizeKey);
        return;
    case LibrarySortOrder::sizeSmallest:
        sortBy<qint64>(list, false, sizeKey);
        return;
    }
}

QString LibrarySortOrderLabel::label(LibrarySortOrder order, const AppStrings& strings) {
    switch (order) {
    case LibrarySortOrder::dateNewest:
        return strings.sortDateNewest();
    case LibrarySortOrder::dateOldest:
        return strings.sortDateOldest();
    case LibrarySortOrder::nameAZ:
        return strings.sortNameAZ();
    case LibrarySortOrder::nameZA:
        return strings.sortNameZA();
    case LibrarySortOrder::durationLongest:
        return strings.sortDurationLongest();
    case LibrarySortOrder::durationShortest:
        return strings.sortDurationShortest();
    case LibrarySortOrder::sizeLargest:
        return strings.sortSizeLargest();
    case LibrarySortOrder::sizeSmallest:
        return strings.sortSizeSmallest();
    }
    // Reached only by a value outside the enum; it gets the same fallback order as name().
    return strings.sortDateNewest();
}
