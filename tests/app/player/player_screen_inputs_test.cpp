// What the opener gives the screen, alone: each value is taken until the screen opens, an equal
// one announces nothing, a value that is no list is refused, and the start entry stays within
// the list.

#include "app/player/player_screen_inputs.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace {

PlayItem link(const char* address) {
    return PlayItem::network(QUrl(QString::fromLatin1(address)));
}

// Each setter answers whether the value changed, so a second identical call gives false. Setting
// an empty tag over "tile-7" counts as a change too: it takes the tag back to none.
TEST(PlayerScreenInputs, BeforeTheOpeningEachValueIsTakenAndAnEqualOneAnnouncesNothing) {
    PlayerScreenInputs inputs;
    EXPECT_TRUE(inputs.setStartIndex(2));
    EXPECT_FALSE(inputs.setStartIndex(2));
    EXPECT_TRUE(inputs.setShuffle(true));
    EXPECT_FALSE(inputs.setShuffle(true));
    EXPECT_TRUE(inputs.setHeroTag(u"tile-7"_qs));
    EXPECT_EQ(inputs.heroTag(), u"tile-7"_qs);
    EXPECT_TRUE(inputs.setHeroTag(QString()));
    EXPECT_EQ(inputs.heroTag(), std::nullopt) << "an empty tag is none";
    EXPECT_EQ(inputs.startIndex(), 2);
    EXPECT_TRUE(inputs.shuffle());
}

TEST(PlayerScreenInputs, OnceLockedNothingIsTaken) {
    PlayerScreenInputs inputs;
    ASSERT_TRUE(inputs.setItems({link("https://a.example/1.mp4")}));
    // From here on the setters refuse even values that differ from the current ones, so the list
    // keeps its one entry and the start index its 0.
    inputs.lock();
    EXPECT_FALSE(
        inputs.setItems({link("https://a.example/2.mp4"), link("https://a.example/3.mp4")}));
    EXPECT_FALSE(inputs.setItemsValue(PlayerScreenInputs::itemsValue({})));
    EXPECT_FALSE(inputs.setStartIndex(1));
    EXPECT_FALSE(inputs.setShuffle(true));
    EXPECT_FALSE(inputs.setHeroTag(u"tile"_qs));
    EXPECT_EQ(inputs.items().size(), 1);
    EXPECT_EQ(inputs.startIndex(), 0);
    EXPECT_FALSE(inputs.shuffle());
    EXPECT_EQ(inputs.heroTag(), std::nullopt);
}

TEST(PlayerScreenInputs, OnlyAListOfItemsIsTakenAsTheItems) {
    PlayerScreenInputs inputs;
    // A variant that holds no item list leaves the items as they are; itemsValue() makes the
    // wrapping that setItemsValue() accepts.
    EXPECT_FALSE(inputs.setItemsValue(QVariant())) << "not given yet";
    EXPECT_FALSE(inputs.setItemsValue(QVariant(u"film.mkv"_qs)));
    EXPECT_TRUE(inputs.items().isEmpty());
    const QList<PlayItem> list{link("https://a.example/1.mp4"), link("https://a.example/2.mp4")};
    EXPECT_TRUE(inputs.setItemsValue(PlayerScreenInputs::itemsValue(list)));
    ASSERT_EQ(inputs.items().size(), 2);
    EXPECT_EQ(inputs.items().at(1).id(), list.at(1).id());
}

TEST(PlayerScreenInputs, TheStartItemStaysWithinTheList) {
    PlayerScreenInputs inputs;
    // With an empty list there is no entry to fall back on, so an item with an empty id comes
    // back.
    EXPECT_TRUE(inputs.startItem().id().isEmpty()) << "a placeholder before the list";
    const QList<PlayItem> list{link("https://a.example/1.mp4"), link("https://a.example/2.mp4")};
    inputs.setItems(list);
    // An index outside the list goes to the nearest end: with two entries, 5 gives the last one,
    // at 1, and -3 the first, at 0.
    const struct {
        int index;
        int expected;
    } cases[] = {{0, 0}, {1, 1}, {5, 1}, {-3, 0}};
    for (const auto& c : cases) {
        inputs.setStartIndex(c.index);
        EXPECT_EQ(inputs.startItem().id(), list.at(c.expected).id()) << c.index;
    }
}

} // namespace
