/*
 * Gives each sort order its stored name, its picker label and its way of sorting a list of assets.
 * One name table feeds the list of orders and both directions of name lookup. Sorting picks a
 * numeric key or the lower-cased title, computes that key once per asset into an array of small
 * entries, sorts the entries and then moves the assets into the resulting order. Entries carry the
 * asset's original position, which breaks ties and tells the last step where to fetch each asset.
 */
#include "app/library/library_sort_order_label.h"

#include "app/l10n/app_strings.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Pairs an order with the text it is stored under.
struct OrderName {
    LibrarySortOrder order;
    const char16_t* name;
};

// The strings are the stored form, so changing one makes values stored under the old text unknown
// to fromName(). Row order matters too: all() returns the orders in this sequence, and name()
// falls back to the first row.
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

// Rebuilds the list in the order of the sorted entries' positions.
template <class Entry> void reorder(QList<MediaAssetPtr>& list, const std::vector<Entry>& entries) {
    QList<MediaAssetPtr> sorted;
    sorted.reserve(list.size());
    for (const Entry& entry : entries) {
        // Moving empties the slot in the old list, so each position must occur exactly once among
        // the entries; a repeated one would append a moved-from pointer. The result is built in a
        // separate list because the old slots are still being read.
        sorted.append(std::move(list[entry.position]));
    }
    list = std::move(sorted);
}

// Sorts by a number computed once per asset, held next to the asset's position so the sort walks
// one contiguous array; the position breaks ties, so equal keys keep their order.
template <class KeyOf> void sortByNumber(QList<MediaAssetPtr>& list, bool descending, KeyOf keyOf) {
    struct Entry {
        qint64 key;
        qsizetype position;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        entries.push_back(Entry{keyOf(*list.at(i)), i});
    }
    // std::sort alone does not keep equal elements in order; comparing positions last makes the
    // order total and the result the same as a stable sort.
    std::sort(entries.begin(), entries.end(), [descending](const Entry& a, const Entry& b) {
        if (a.key != b.key) {
            return descending ? a.key > b.key : a.key < b.key;
        }
        // Positions ascend in both directions. With keys 5, 9, 5 at positions 0, 1, 2, a
        // descending sort gives positions 1, 0, 2, not the reverse of the ascending 0, 2, 1.
        return a.position < b.position;
    });
    reorder(list, entries);
}

// An asset without a creation time sorts as the oldest.
qint64 createdKey(const MediaAsset& asset) {
    // The smallest qint64 puts undated assets last when sorting newest first and first when
    // sorting oldest first.
    return asset.createdSeconds.value_or(std::numeric_limits<qint64>::min());
}

// Lower-cases like QString::toLower, but without its per-character table walk for the common
// all-ASCII title (QString::toLower costs about half a microsecond per title).
void appendLowered(const QString& title, std::vector<char16_t>& out) {
    // This pass only looks for a unit outside ASCII and appends nothing, so handing the whole
    // title to toLower() cannot leave a half-written copy in the buffer.
    for (const QChar c : title) {
        if (c.unicode() >= 0x80) {
            const QString lowered = title.toLower();
            const auto* units = reinterpret_cast<const char16_t*>(lowered.utf16());
            // The length comes from the lowered text, since lower-casing outside ASCII can change
            // the number of code units.
            out.insert(out.end(), units, units + lowered.size());
            return;
        }
    }
    for (const QChar c : title) {
        const char16_t unit = c.unicode();
        // In ASCII a capital and its small letter are 32 apart: 'A' is 65 and 'a' is 97.
        out.push_back(unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit);
    }
}

// Sorts by lower-cased title, code unit by code unit. The keys of all titles lie in one buffer;
// each entry also carries its first sixteen code units packed into four integers, so most
// comparisons never leave the entry array.
void sortByTitle(QList<MediaAssetPtr>& list, bool descending) {
    constexpr std::size_t kHeadUnits = 16;
    struct Entry {
        std::array<quint64, kHeadUnits / 4> head;
        // The key's place in the shared buffer is kept as an offset, not a pointer, because the
        // buffer may reallocate while later titles are appended.
        std::size_t offset;
        std::size_t length;
        qsizetype position;
    };
    std::vector<char16_t> units;
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const std::size_t offset = units.size();
        if (const auto& title = list.at(i)->title) {
            appendLowered(*title, units);
        }
        // An absent title appended nothing, so its length is 0 and it sorts like an empty one:
        // first from A to Z, last from Z to A.
        Entry entry{{}, offset, units.size() - offset, i};
        // Big-endian packing: comparing the integers compares the first units in order. Units
        // past the end count as 0; the lengths then settle what the heads cannot.
        for (std::size_t k = 0; k < kHeadUnits; ++k) {
            const quint64 unit = k < entry.length ? units[offset + k] : 0;
            // The first unit of each group of four lands in the top 16 bits: k = 0 shifts by 48, k
            // = 3 by 0, and k = 4 starts the next integer. The title "ab" gives 0x0061006200000000
            // in head[0] and zeros in the rest.
            entry.head[k / 4] |= unit << (16 * (3 - k % 4));
        }
        entries.push_back(entry);
    }
    // Taken only after every title is in the buffer, as an append could move the storage and leave
    // this pointer dangling.
    const char16_t* text = units.data();
    // Returns a negative, zero or positive order in three stages: packed heads, then the units
    // past the sixteenth, then the lengths.
    const auto compare = [text](const Entry& a, const Entry& b) {
        for (std::size_t word = 0; word < a.head.size(); ++word) {
            if (a.head[word] != b.head[word]) {
                return a.head[word] < b.head[word] ? -1 : 1;
            }
        }
        // With equal heads, there are further units to compare only when both titles run past
        // sixteen. Otherwise the shorter one is a prefix of the other and the length decides.
        if (a.length > kHeadUnits && b.length > kHeadUnits) {
            const std::size_t common = std::min(a.length, b.length);
            for (std::size_t k = kHeadUnits; k < common; ++k) {
                const char16_t left = text[a.offset + k];
                const char16_t right = text[b.offset + k];
                if (left != right) {
                    return left < right ? -1 : 1;
                }
            }
        }
        // A prefix sorts before the longer title: "film" comes before "film 2" because the space
        // outranks the zero padding, and a title containing real zero units is told from padding
        // here.
        return a.length == b.length ? 0 : (a.length < b.length ? -1 : 1);
    };
    std::sort(entries.begin(), entries.end(),
              [&compare, descending](const Entry& a, const Entry& b) {
                  const int order = compare(a, b);
                  if (order != 0) {
                      return descending ? order > 0 : order < 0;
                  }
                  return a.position < b.position;
              });
    reorder(list, entries);
}

} // namespace

const std::array<LibrarySortOrder, 8>& LibrarySortOrderLabel::all() {
    // Built from the name table on the first call and kept for the life of the program, so the
    // returned reference stays valid.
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
    // A value without a row gets the first row's name, "dateNewest".
    return QString::fromUtf16(kNames.front().name);
}

std::optional<LibrarySortOrder> LibrarySortOrderLabel::fromName(QStringView name) {
    for (const OrderName& entry : kNames) {
        if (name == QStringView(entry.name)) {
            return entry.order;
        }
    }
    return std::nullopt;
}

void LibrarySortOrderLabel::sort(LibrarySortOrder order, QList<MediaAssetPtr>& list,
                                 const Sizes& sizes) {
    // A lookup with a default adds no entry to the map, so an id without a size simply counts as
    // 0.
    const auto sizeKey = [&sizes](const MediaAsset& asset) { return sizes.value(asset.id, 0); };
    const auto durationKey = [](const MediaAsset& asset) { return asset.durationSeconds; };
    // There is no default branch: a value outside the enumeration leaves the list as it was.
    switch (order) {
    case LibrarySortOrder::dateNewest:
        sortByNumber(list, true, createdKey);
        return;
    case LibrarySortOrder::dateOldest:
        sortByNumber(list, false, createdKey);
        return;
    case LibrarySortOrder::nameAZ:
        sortByTitle(list, false);
        return;
    case LibrarySortOrder::nameZA:
        sortByTitle(list, true);
        return;
    case LibrarySortOrder::durationLongest:
        sortByNumber(list, true, durationKey);
        return;
    case LibrarySortOrder::durationShortest:
        sortByNumber(list, false, durationKey);
        return;
    case LibrarySortOrder::sizeLargest:
        sortByNumber(list, true, sizeKey);
        return;
    case LibrarySortOrder::sizeSmallest:
        sortByNumber(list, false, sizeKey);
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
    // Reached only by a value outside the enumeration, which gets the same fallback order as
    // name().
    return strings.sortDateNewest();
}
