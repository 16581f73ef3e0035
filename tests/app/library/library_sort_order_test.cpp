// The eight sort orders of the video lists: their stored names, labels and sort keys.

#include "app/l10n/app_strings.h"
#include "app/library/library_sort_order_label.h"

#include "support/case_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

// The tests never await either coroutine; sorting works on the plain fields that asset() fills in.
class StubAsset final : public MediaAsset {
public:
    QCoro::Task<std::optional<QString>> file() const override { co_return id; }
    QCoro::Task<std::optional<QString>> mediaUrl() const override { co_return std::nullopt; }
};

// Title and creation time are optional, so a case can leave them out to test how a missing key
// sorts.
MediaAssetPtr asset(const char* id, std::optional<QString> title, std::optional<qint64> created,
                    qint64 duration) {
    auto made = std::make_shared<StubAsset>();
    made->id = QString::fromUtf8(id);
    made->title = std::move(title);
    made->createdSeconds = created;
    made->durationSeconds = duration;
    made->kind = MediaKind::Video;
    return made;
}

// Six videos whose keys differ under every order: an absent title ("" sorts first), capitals,
// a title beginning with a non-ASCII letter (after "z" by code unit), no creation time, and one
// video ("b") missing from the sizes map.
QList<MediaAssetPtr> library() {
    return {
        asset("a", QStringLiteral("banana"), 300, 60),
        asset("b", QStringLiteral("Apple"), 100, 3600),
        asset("c", std::nullopt, 200, 5),
        asset("d", QStringLiteral("Zebra"), std::nullopt, 600),
        asset("e", QStringLiteral("\u00e9clair"), 500, 120),
        asset("f", QStringLiteral("apple pie"), 400, 30),
    };
}

// A video missing here sorts below every known size: "b" comes before "e" with its 50 when the
// smallest come first, and last when the largest do.
LibrarySortOrderLabel::Sizes sizes() {
    return {{QStringLiteral("a"), 500},
            {QStringLiteral("c"), 2000},
            {QStringLiteral("d"), 100},
            {QStringLiteral("e"), 50},
            {QStringLiteral("f"), 1000}};
}

QStringList idsOf(const QList<MediaAssetPtr>& assets) {
    QStringList ids;
    for (const auto& item : assets) {
        ids.append(item->id);
    }
    return ids;
}

struct OrderCase {
    const char* name;
    LibrarySortOrder order;
    const char* storedName;
    const char* label;
    // One letter per video, joined without a separator, so the ids in library() must stay single
    // characters.
    const char* sortedIds;
};

// Under nameAZ the lowered titles run "" (c), "apple" (b), "apple pie" (f), "banana" (a), "zebra"
// (d), "éclair" (e), hence "cbfade". The absent creation time of "d" sorts as the oldest. The
// entries must stay in the enum's declared order, because a test below compares them with all().
const OrderCase kOrders[] = {
    {"DateNewest", LibrarySortOrder::dateNewest, "dateNewest", "Date (newest first)", "efacbd"},
    {"DateOldest", LibrarySortOrder::dateOldest, "dateOldest", "Date (oldest first)", "dbcafe"},
    {"NameAZ", LibrarySortOrder::nameAZ, "nameAZ", "Name (A\u2013Z)", "cbfade"},
    {"NameZA", LibrarySortOrder::nameZA, "nameZA", "Name (Z\u2013A)", "edafbc"},
    {"DurationLongest", LibrarySortOrder::durationLongest, "durationLongest",
     "Duration (longest first)", "bdeafc"},
    {"DurationShortest", LibrarySortOrder::durationShortest, "durationShortest",
     "Duration (shortest first)", "cfaedb"},
    {"SizeLargest", LibrarySortOrder::sizeLargest, "sizeLargest", "Size (largest first)", "cfadeb"},
    {"SizeSmallest", LibrarySortOrder::sizeSmallest, "sizeSmallest", "Size (smallest first)",
     "bedafc"},
};

class LibrarySortOrders : public ::testing::TestWithParam<OrderCase> {};

TEST_P(LibrarySortOrders, SortByTheirKey) {
    QList<MediaAssetPtr> list = library();
    // Sorts the list in place; the sizes are passed for every order, though only two of them are
    // about size.
    LibrarySortOrderLabel::sort(GetParam().order, list, sizes());
    EXPECT_EQ(idsOf(list).join(QString()), QString::fromUtf8(GetParam().sortedIds));
}

TEST_P(LibrarySortOrders, AreStoredByTheirNameAndReadBack) {
    const QString stored = LibrarySortOrderLabel::name(GetParam().order);
    EXPECT_EQ(stored, QString::fromUtf8(GetParam().storedName));
    // A stored setting has to survive the round trip, so changing a name would make values that
    // were saved earlier unreadable.
    EXPECT_EQ(LibrarySortOrderLabel::fromName(stored), GetParam().order);
}

TEST_P(LibrarySortOrders, AreLabelledFromTheCatalogue) {
    // The expected labels are English, so the current catalogue has to be the English one while
    // this runs.
    EXPECT_EQ(LibrarySortOrderLabel::label(GetParam().order, AppStrings::current()),
              QString::fromUtf8(GetParam().label));
}

INSTANTIATE_TEST_SUITE_P(Orders, LibrarySortOrders, ::testing::ValuesIn(kOrders),
                         testing_support::CaseName{});

TEST(LibrarySortOrder, AllListsTheEightValuesInDeclaredOrder) {
    std::vector<LibrarySortOrder> expected;
    for (const OrderCase& c : kOrders) {
        expected.push_back(c.order);
    }
    const auto& all = LibrarySortOrderLabel::all();
    EXPECT_EQ(std::vector<LibrarySortOrder>(all.begin(), all.end()), expected);
}

TEST(LibrarySortOrder, OtherTextsAreNoName) {
    // The match is exact: wrong case, a trailing space, a mere beginning and an empty text all
    // give no order, and nothing is trimmed or guessed.
    for (const char* text : {"", "datenewest", "DateNewest", "sizeLargest ", "name"}) {
        EXPECT_EQ(LibrarySortOrderLabel::fromName(QString::fromUtf8(text)), std::nullopt) << text;
    }
}

// The titles differ only in case and no sizes are given, so all three videos tie under every
// order. A descending order must therefore compare the other way round; sorting upwards and
// reversing the list would give 3, 2, 1.
TEST(LibrarySortOrder, EqualKeysKeepTheirOrderInBothDirections) {
    QList<MediaAssetPtr> list{asset("1", QStringLiteral("Same"), 10, 7),
                              asset("2", QStringLiteral("same"), 10, 7),
                              asset("3", QStringLiteral("SAME"), 10, 7)};
    for (const LibrarySortOrder order : LibrarySortOrderLabel::all()) {
        QList<MediaAssetPtr> sorted = list;
        LibrarySortOrderLabel::sort(order, sorted, {});
        EXPECT_THAT(idsOf(sorted), ::testing::ElementsAre(u"1", u"2", u"3"))
            << LibrarySortOrderLabel::name(order).toStdString();
    }
}

TEST(LibrarySortOrder, LongTitlesSharingTheirStartSortByWhatFollows) {
    // Alike in their first twenty code units; one is a prefix of another; one differs only in
    // case beyond the start.
    const QString start = QStringLiteral("VID_20240101_123456");
    QList<MediaAssetPtr> list{
        asset("1", start + QStringLiteral("-b.mp4"), 1, 1),
        asset("2", start + QStringLiteral("-A.mp4"), 1, 1), asset("3", start, 1, 1),
        asset("4", start + QStringLiteral("-a.mkv"), 1, 1), asset("5", start.left(12), 1, 1)};
    // The two shorter titles come first, as each is a prefix of the others. Then "-a.mkv" precedes
    // "-a.mp4" because k comes before p, and the capital A of the second video counts as a small
    // one.
    LibrarySortOrderLabel::sort(LibrarySortOrder::nameAZ, list, {});
    EXPECT_THAT(idsOf(list), ::testing::ElementsAre(u"5", u"3", u"4", u"2", u"1"));
    // This starts from the list already sorted above. No two keys are equal, so the result is the
    // exact reverse.
    LibrarySortOrderLabel::sort(LibrarySortOrder::nameZA, list, {});
    EXPECT_THAT(idsOf(list), ::testing::ElementsAre(u"1", u"2", u"4", u"3", u"5"));
}

TEST(LibrarySortOrder, NonAsciiCapitalsAreLoweredToo) {
    // "ÉTÉ" lowers to "été", equal to the second title, so their order stays; both sort after
    // "zoo" because é (U+00E9) comes after z by code unit.
    QList<MediaAssetPtr> list{asset("1", QStringLiteral("\u00c9T\u00c9"), 1, 1),
                              asset("2", QStringLiteral("\u00e9t\u00e9"), 1, 1),
                              asset("3", QStringLiteral("Zoo"), 1, 1)};
    LibrarySortOrderLabel::sort(LibrarySortOrder::nameAZ, list, {});
    EXPECT_THAT(idsOf(list), ::testing::ElementsAre(u"3", u"1", u"2"));
}

TEST(LibrarySortOrder, EmptyAndSingleListsStayAsTheyAre) {
    QList<MediaAssetPtr> empty;
    LibrarySortOrderLabel::sort(LibrarySortOrder::nameAZ, empty, {});
    EXPECT_TRUE(empty.isEmpty());
    // This video has no title, no creation time and no entry in the sizes map, so a list of one
    // must get through without any key being present.
    QList<MediaAssetPtr> one{asset("x", std::nullopt, std::nullopt, 0)};
    LibrarySortOrderLabel::sort(LibrarySortOrder::sizeLargest, one, {});
    EXPECT_THAT(idsOf(one), ::testing::ElementsAre(u"x"));
}

} // namespace
