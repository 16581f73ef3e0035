/*
 * Checks that favourites behave as an ordered set without duplicates and that two settings stay
 * off until they are stored. Each fixture only adds a name to StoreTest, whose run() drives a
 * store's task to its end before the next line reads the result back.
 */
#include "app/account/settings_service.h"
#include "app/library/stores/favorites_store.h"
#include "app/stores/preference_keys.h"

#include "store_test.h"

namespace store_test {
namespace {

class FavoritesTest : public StoreTest {};

TEST_F(FavoritesTest, ToggleAddsThenRemovesAndSaysWhetherTheVideoIsNowAFavourite) {
    EXPECT_TRUE(run(FavoritesStore::toggle(QStringLiteral("v1"))));
    EXPECT_EQ(FavoritesStore::all(), QStringList{QStringLiteral("v1")});
    EXPECT_FALSE(run(FavoritesStore::toggle(QStringLiteral("v1"))));
    EXPECT_TRUE(FavoritesStore::all().isEmpty());
}

TEST_F(FavoritesTest, AddAllAndRemoveAllKeepTheInsertionOrderAndEachIdOnce) {
    run(FavoritesStore::addAll({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")}));
    run(FavoritesStore::addAll({QStringLiteral("c"), QStringLiteral("a")}));
    // The list is b, a after the first call and b, a, c after the second, as ids already present
    // keep their place. This removes a and passes over x, which is not in it, leaving b, c.
    run(FavoritesStore::removeAll({QStringLiteral("a"), QStringLiteral("x")}));
    EXPECT_EQ(FavoritesStore::all(), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(prefs().getStringList(PreferenceKeys::favoriteVideoIds), FavoritesStore::all());
}

class SettingsServiceTest : public StoreTest {};

TEST_F(SettingsServiceTest, SwitchesAreOffUntilStored) {
    EXPECT_FALSE(SettingsService::alwaysOpenExternally());
    EXPECT_FALSE(SettingsService::manageMediaOffered());
    run(SettingsService::setAlwaysOpenExternally(true));
    run(SettingsService::setManageMediaOffered());
    EXPECT_TRUE(SettingsService::alwaysOpenExternally());
    EXPECT_TRUE(SettingsService::manageMediaOffered());
    run(SettingsService::setAlwaysOpenExternally(false));
    EXPECT_FALSE(SettingsService::alwaysOpenExternally());
}

} // namespace
} // namespace store_test
