// The settings page's PIN rows, the PIN dialog, the hidden-folders page and the launch update
// dialog in a window (software renderer), driven by keys and clicks over the real
// HiddenFoldersStore on a temporary preferences store. The PIN's key derivation is made fast.
#include "app/account/account_preference_keys.h"
#include "app/account/account_service.h"
#include "app/account/backup_actions.h"
#include "app/account/hidden_folders_screen_state.h"
#include "app/account/me_tab_state.h"
#include "app/account/pin_actions.h"
#include "app/account/settings_actions.h"
#include "app/account/settings_screen_state.h"
#include "app/account/settings_service.h"
#include "app/account/update_actions.h"
#include "app/account/update_hosts.h"
#include "app/account/update_service.h"
#include "app/library/home/app_library_environment.h"
#include "app/library/scan/desktop_folder.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/look/app_theme.h"
#include "app/look/glass_popup_host.h"
#include "app/look/snackbars.h"
#include "app/platform/cloud_backend.h"
#include "app/platform/preferences.h"
#include "app/platform/url_launcher.h"
#include "app/player/open_subtitles.h"
#include "app/player/player_prefs.h"

#include "support/fake_cloud_backend.h"
#include "support/fake_credential_store.h"
#include "support/fake_pickers.h"
#include "support/find_item.h"
#include "support/gate.h"
#include "support/run_task.h"
#include "support/stack_page_test.h"
#include "support/temporary_preferences.h"
#include "tests/app/account/named_folder.h"

#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Qt::StringLiterals;
using testing_support::FakeCloudBackend;
using testing_support::findItem;
using testing_support::runTask;
using testing_support::waitUntil;

// Stands in for the slow key derivation with a plain join: salt "s" and PIN "1234" give "s|1234".
// The result still depends on both inputs, so a wrong PIN still fails the comparison. The
// parameters are taken by value, so they live in the coroutine's own frame.
QCoro::Task<QString> fastDerivation(QString salt, QString pin) {
    co_return salt + u'|' + pin;
}

// Base fixture for the page tests. It replaces the key derivation, the credential store and the
// folder source with test versions, records each snackbar text, and offers helpers that find,
// scroll to and click items by object name and fill in the PIN dialog.
class AccountViewsTest : public testing_support::StackPageTest {
protected:
    void SetUp() override {
        HiddenFoldersStore::setKeyDerivationForTesting(fastDerivation);
        OpenSubtitles::setCredentialStoreForTesting(&credentials);
        // The lambda reads the folders member when it is called, so a test can fill the list after
        // SetUp, as long as it does so before the page asks. It captures this, so TearDown has to
        // clear it.
        HiddenFoldersScreenState::setFolderSourceForTesting(
            [this]() -> QCoro::Task<QList<MediaFolderPtr>> { co_return folders; });
        // The receiver is the connection's context. Snackbars is a singleton that outlives the
        // fixture, and the connection ends when the receiver is destroyed, so no later message
        // reaches a dead fixture.
        QObject::connect(&Snackbars::instance(), &Snackbars::message, &receiver,
                         [this](const QString& text) { shown.append(text); });
    }

    void TearDown() override {
        // The base goes first, while the fake store and the folder source are still installed, so
        // that anything it still runs finds them in place. The asker is cleared here too, although
        // only single tests set it.
        StackPageTest::TearDown();
        PinActions::setAskerForTesting({});
        OpenSubtitles::setCredentialStoreForTesting(nullptr);
        HiddenFoldersScreenState::setFolderSourceForTesting({});
        HiddenFoldersStore::setKeyDerivationForTesting({});
    }

    // The page (the settings page unless told) as the first page of the window's stack, with the
    // popup host beside it.
    void show(const QByteArray& page = "SettingsScreen {}") {
        ASSERT_NO_FATAL_FAILURE(showPage(page, QSize(800, 600), true));
    }
    // An item that doesn't exist counts as not visible, so a false result covers both a hidden row
    // and one that was never created.
    bool visible(const QString& name) const {
        QQuickItem* item = find(name);
        return item != nullptr && item->isVisible();
    }
    // Scrolls the page's list so that the item lies inside it.
    static void scrollIntoView(QQuickItem* item) {
        // Climbs from the item to the nearest flickable ancestor and scrolls only that one.
        // Without such an ancestor nothing happens.
        for (QQuickItem* up = item->parentItem(); up != nullptr; up = up->parentItem()) {
            if (!up->inherits("QQuickFlickable")) {
                continue;
            }
            auto* content = up->property("contentItem").value<QQuickItem*>();
            // The position is taken in the content's coordinates, which don't change with the
            // current scroll offset.
            const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
            // Content shorter than the view would give a negative range; zero keeps the bounds
            // valid for std::clamp, which needs the lower one not to exceed the upper.
            const qreal maxY = std::max(0.0, up->property("contentHeight").toReal() - up->height());
            // Puts the item a third of the way down where the range allows. With a view of 600 and
            // content of 1200, an item at 500 gives 300, one at 100 gives -100 and is held at 0,
            // and one at 900 gives 700 and is held at 600.
            up->setProperty("contentY", std::clamp(top - up->height() / 3, 0.0, maxY));
            return;
        }
    }
    void click(QQuickItem* item) {
        // A fatal assertion leaves only this function, so a caller that has to stop as well wraps
        // its call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(item, nullptr);
        scrollIntoView(item);
        // The new scroll position has to take effect before the centre is worked out, or the click
        // could land where the item used to be.
        settle();
        clickCentre(item);
    }
    // Waits for the item to appear first, so it also works for dialogs and rows that are still
    // being created.
    void click(const QString& name) { click(waitFor(name)); }
    // Waits until the popup host counts no open popups and returns false if that doesn't happen in
    // time. A missing host is not taken for closed.
    bool popupsClosed() {
        return waitUntil([&] {
            auto* host = root->findChild<GlassPopupHost*>();
            return host != nullptr && host->openPopups() == 0;
        });
    }
    // Types into the open PIN dialog and presses OK (Enter, or the button).
    void enterPin(const QString& text, bool withEnter = true) {
        // Keeps hold of this very field. Setting a PIN opens several dialogs in a row with the
        // same object name, so a search by name could find the next one; the QPointer turns null
        // when this one is destroyed.
        QPointer<QQuickItem> field = waitFor(u"pinField"_s);
        ASSERT_NE(field, nullptr);
        // The keys go to the window and not to the field, so without the focus the text would end
        // up elsewhere.
        ASSERT_TRUE(field->hasActiveFocus());
        for (QChar c : text) {
            QTest::keyClick(window.get(), c.toLatin1());
        }
        settle();
        if (withEnter) {
            QTest::keyClick(window.get(), Qt::Key_Return);
        } else {
            click(u"pinOk"_s);
        }
        // This dialog has gone (the next one may already be open).
        ASSERT_TRUE(waitUntil([&] { return field.isNull(); }));
        settle();
    }
    // Closes the open PIN dialog with its Cancel button and waits until that dialog's field is
    // destroyed, as enterPin() does.
    void cancelPin() {
        QPointer<QQuickItem> field = waitFor(u"pinField"_s);
        click(u"pinCancel"_s);
        ASSERT_TRUE(waitUntil([&] { return field.isNull(); }));
        settle();
    }
    // Sets the PIN straight in the store, without dialogs, for tests that start with one. Called
    // before show(), it makes the page open with the full PIN section.
    void storePin(const QString& pin) { runTask(HiddenFoldersStore::setPin(pin)); }
    // Returns an empty string when the row doesn't exist, so comparing with a real title also
    // proves that the row is there.
    QString rowTitle(const QString& name) const {
        QQuickItem* row = find(name);
        return row ? row->property("title").toString() : QString();
    }
    QString rowSubtitle(const QString& name) const {
        QQuickItem* row = find(name);
        return row ? row->property("subtitle").toString() : QString();
    }

    testing_support::TemporaryPreferences prefs;
    testing_support::FakeCredentialStore credentials;
    // What the replaced folder source returns as the library's folders; empty unless a test fills
    // it.
    QList<MediaFolderPtr> folders;
    QObject receiver;
    // The snackbar texts in the order they came. The list is never cleared during a test, so tests
    // wait for it to become non-empty or to reach a size, and last() may be read only after that.
    QStringList shown;
};

TEST_F(AccountViewsTest, SettingAPinAsksTwiceAndShowsTheFullSection) {
    ASSERT_NO_FATAL_FAILURE(show());
    EXPECT_EQ(rowTitle(u"setPinRow"_s), u"Set PIN"_s);
    EXPECT_FALSE(visible(u"removePinRow"_s));
    EXPECT_FALSE(visible(u"hiddenFoldersRow"_s));

    click(u"setPinRow"_s);
    // Blanks around the PIN go; the second entry is made with the button.
    ASSERT_NO_FATAL_FAILURE(enterPin(u" 1234 "_s));
    ASSERT_NO_FATAL_FAILURE(enterPin(u"1234"_s, false));
    EXPECT_EQ(shown.last(), u"PIN set"_s);
    EXPECT_EQ(rowTitle(u"setPinRow"_s), u"Change PIN"_s);
    EXPECT_TRUE(visible(u"removePinRow"_s));
    EXPECT_TRUE(visible(u"hiddenFoldersRow"_s));
    // The first entry was typed with blanks, yet the stored PIN matches without them, so the
    // trimming happens before both the comparison and the storing.
    EXPECT_TRUE(runTask(HiddenFoldersStore::checkPin(u"1234"_s)));
}

TEST_F(AccountViewsTest, EightDigitsWithZerosAreAPin) {
    ASSERT_NO_FATAL_FAILURE(show());
    click(u"setPinRow"_s);
    // Eight digits is the upper limit. The zeros show that the PIN is handled as text: read as a
    // number, it would shrink to a single 0.
    ASSERT_NO_FATAL_FAILURE(enterPin(u"00000000"_s));
    ASSERT_NO_FATAL_FAILURE(enterPin(u"00000000"_s));
    EXPECT_EQ(shown.last(), u"PIN set"_s);
    EXPECT_TRUE(runTask(HiddenFoldersStore::checkPin(u"00000000"_s)));
}

TEST_F(AccountViewsTest, AMismatchStoresNothing) {
    ASSERT_NO_FATAL_FAILURE(show());
    click(u"setPinRow"_s);
    ASSERT_NO_FATAL_FAILURE(enterPin(u"1234"_s));
    ASSERT_NO_FATAL_FAILURE(enterPin(u"4321"_s));
    EXPECT_EQ(shown.last(), u"The PINs don't match"_s);
    // The first entry was valid by itself, but nothing may be stored until the second one matches
    // it.
    EXPECT_FALSE(HiddenFoldersStore::hasPin());
    EXPECT_EQ(rowTitle(u"setPinRow"_s), u"Set PIN"_s);
}

TEST_F(AccountViewsTest, ChangingAPinWhoseSecondPromptIsCancelledKeepsTheOld) {
    storePin(u"1111"_s);
    ASSERT_NO_FATAL_FAILURE(show());
    EXPECT_EQ(rowTitle(u"setPinRow"_s), u"Change PIN"_s);
    click(u"setPinRow"_s);
    // Changing takes three dialogs: the old PIN, the new one, and the new one again.
    ASSERT_NO_FATAL_FAILURE(enterPin(u"1111"_s));
    ASSERT_NO_FATAL_FAILURE(enterPin(u"2222"_s));
    // Cancelling the repeat counts as an entry that doesn't match, so the same message appears and
    // 1111 stays valid.
    ASSERT_NO_FATAL_FAILURE(cancelPin());
    EXPECT_EQ(shown.last(), u"The PINs don't match"_s);
    EXPECT_TRUE(runTask(HiddenFoldersStore::checkPin(u"1111"_s)));

    // The same path with the repeat filled in, which shows that the cancelled attempt left nothing
    // behind that blocks a new one.
    click(u"setPinRow"_s);
    ASSERT_NO_FATAL_FAILURE(enterPin(u"1111"_s));
    ASSERT_NO_FATAL_FAILURE(enterPin(u"2222"_s));
    ASSERT_NO_FATAL_FAILURE(enterPin(u"2222"_s));
    EXPECT_EQ(shown.last(), u"PIN set"_s);
    EXPECT_TRUE(runTask(HiddenFoldersStore::checkPin(u"2222"_s)));
}

TEST_F(AccountViewsTest, RemovingThePinKeepsTheFoldersHidden) {
    storePin(u"1111"_s);
    runTask(HiddenFoldersStore::setHidden(u"/v/a"_s, true));
    ASSERT_NO_FATAL_FAILURE(show());
    click(u"removePinRow"_s);
    ASSERT_NO_FATAL_FAILURE(enterPin(u"1111"_s));
    EXPECT_FALSE(HiddenFoldersStore::hasPin());
    EXPECT_EQ(rowTitle(u"setPinRow"_s), u"Set PIN"_s);
    EXPECT_FALSE(visible(u"removePinRow"_s));
    // The PIN and the list of hidden folders are stored apart: removing the first must not bring
    // the folders back into view.
    EXPECT_EQ(HiddenFoldersStore::hiddenFolderIds(), QStringList{u"/v/a"_s});
}

TEST_F(AccountViewsTest, FiveWrongPinsThenTheLockOutWithoutADialog) {
    storePin(u"1111"_s);
    ASSERT_NO_FATAL_FAILURE(show());
    // Each of the five wrong entries, the fifth included, still gets the plain message; the
    // lock-out shows only on the next click.
    for (int i = 0; i < 5; ++i) {
        click(u"hiddenFoldersRow"_s);
        ASSERT_NO_FATAL_FAILURE(enterPin(u"9999"_s));
        EXPECT_EQ(shown.last(), u"Wrong PIN"_s);
    }
    click(u"hiddenFoldersRow"_s);
    // Gives a dialog time to open if one were coming. The checks that follow are for its absence,
    // so there is no event to wait for.
    settle(40);
    // Only the beginning is compared because the remaining time follows and depends on the clock.
    EXPECT_TRUE(shown.last().startsWith(u"Too many wrong attempts — try again in "_s))
        << shown.last().toStdString();
    EXPECT_EQ(root->findChild<GlassPopupHost*>()->openPopups(), 0);
    EXPECT_EQ(find(u"pinField"_s), nullptr);
}

TEST_F(AccountViewsTest, LettersCanBeTypedAndAreRefusedByTheRoutine) {
    ASSERT_NO_FATAL_FAILURE(show());
    click(u"setPinRow"_s);
    // The field takes the letter, and the check runs after OK. The refusal comes after the first
    // dialog, so there is no second entry to fill in.
    ASSERT_NO_FATAL_FAILURE(enterPin(u"12a4"_s));
    EXPECT_EQ(shown.last(), u"The PIN must be 4 to 8 digits"_s);
}

TEST_F(AccountViewsTest, HiddenFoldersShowAndTheLastLeaves) {
    storePin(u"1111"_s);
    runTask(HiddenFoldersStore::setHidden(u"/v/a"_s, true));
    runTask(HiddenFoldersStore::setHidden(u"/v/gone"_s, true));
    // Three cases in one list: a is in the library and hidden, b is in the library but not hidden,
    // and gone is hidden but not in the library. Only a may appear on the page.
    folders = {std::make_shared<account_testing::NamedFolder>(u"/v/a"_s, u"a"_s),
               std::make_shared<account_testing::NamedFolder>(u"/v/b"_s, u"b"_s)};
    ASSERT_NO_FATAL_FAILURE(show());
    click(u"hiddenFoldersRow"_s);
    ASSERT_NO_FATAL_FAILURE(enterPin(u"1111"_s));
    ASSERT_TRUE(waitUntil([&] { return visible(u"show_/v/a"_s); }));
    EXPECT_FALSE(visible(u"noHiddenFolders"_s));
    // The page slides in: click once it rests.
    ASSERT_TRUE(waitForStackRest());
    click(u"show_/v/a"_s);
    // With a shown again, no listed folder is left and the empty notice appears, although gone is
    // still in the store.
    ASSERT_TRUE(waitUntil([&] { return visible(u"noHiddenFolders"_s); }));
    EXPECT_EQ(find(u"show_/v/b"_s), nullptr);
    // The folder whose videos are gone was never listed and stays hidden.
    EXPECT_EQ(HiddenFoldersStore::hiddenFolderIds(), QStringList{u"/v/gone"_s});
    click(u"hiddenFoldersBack"_s);
    EXPECT_TRUE(waitUntil([&] { return visible(u"setPinRow"_s); }));
}

// The routine's refusals, without a window: the asker answers as the dialog would.
TEST_F(AccountViewsTest, TheRoutineRefusesThreeAndNineDigits) {
    // Three digits are too few and nine too many. The third entry has an allowed length of five
    // characters, but blanks are only removed at the ends, so the inner one makes it invalid.
    for (const QString& entry : {u"123"_s, u"123456789"_s, u"12 34"_s}) {
        // The asker gives the same answer to every prompt, so a repeated entry would match. The
        // refusal can therefore only come from the form of the PIN.
        PinActions::setAskerForTesting(
            [entry](QString) -> QCoro::Task<std::optional<QString>> { co_return entry; });
        QObject context;
        EXPECT_FALSE(runTask(PinActions::setPin(&context)));
        EXPECT_EQ(shown.last(), u"The PIN must be 4 to 8 digits"_s);
    }
    EXPECT_FALSE(HiddenFoldersStore::hasPin());
}

// ---- the settings page's other rows ----

// The desktop page's rows, and none of the phone's.
TEST_F(AccountViewsTest, TheDesktopPageHasItsRowsOnly) {
    // Set before the page is created, so that the page is built with the desktop rows.
    DesktopMedia::setActiveForTesting(true);
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_TRUE(waitUntil([&] { return visible(u"settingsList"_s); }));
    for (const QString& name :
         {u"themeRow"_s, u"accent0"_s, u"accent7"_s, u"foldersOnThisPc"_s,
          u"alwaysOpenExternally"_s, u"subtitleKeyRow"_s, u"tapGesture"_s, u"tapSeconds"_s,
          u"holdGesture"_s, u"holdSpeed"_s, u"swipeGesture"_s, u"seekGesture"_s, u"recycleBinRow"_s,
          u"exportBackupRow"_s, u"importBackupRow"_s, u"setPinRow"_s}) {
        EXPECT_TRUE(find(name) != nullptr && find(name)->isVisible()) << name.toStdString();
    }
    // No wallpaper dot without a desktop colour.
    EXPECT_EQ(find(u"accent-1"_s), nullptr);
    EXPECT_EQ(find(u"recycleBinRow"_s)->property("subtitle").toString(),
              u"Deleted videos and songs go to the Trash"_s);
    EXPECT_EQ(find(u"subtitleKeyRow"_s)->property("subtitle").toString(), u"Not set"_s);
    // TearDown doesn't reset this override, so the test does it itself; otherwise the next test
    // would start in desktop mode.
    DesktopMedia::setActiveForTesting(std::nullopt);
}

// A gesture switch and the two value rows change the player setting and store all of them.
TEST_F(AccountViewsTest, GestureChangesAreStored) {
    // The player settings are static and may still hold what an earlier test changed. The click
    // below toggles the switch, so the result depends on starting from the default.
    PlayerPrefs::reset();
    ASSERT_NO_FATAL_FAILURE(show());
    // Reads the stored text afresh on each call, so the waits below see the write once it arrives.
    auto stored = [] {
        return Preferences::instance().getString(QString::fromLatin1(player_prefs_key::store));
    };
    click(u"tapGesture"_s);
    EXPECT_FALSE(PlayerPrefs::gTap);
    EXPECT_FALSE(find(u"tapGesture"_s)->property("on").toBool());
    // The setting changes at once but is stored later, so the store has to be waited for. Before
    // the first write there is no value, and value_or turns that into an empty string.
    ASSERT_TRUE(
        waitUntil([&] { return stored().value_or(QString()).contains(u"\"gTap\":false"_s); }));

    click(u"holdSpeed"_s);
    click(u"choice:3x"_s);
    // The choices open in a popup over the page; it has to be gone before the next row is clicked.
    ASSERT_TRUE(popupsClosed());
    EXPECT_EQ(PlayerPrefs::holdSpeed, 3.0);
    EXPECT_EQ(rowSubtitle(u"holdSpeed"_s), u"3x"_s);
    click(u"tapSeconds"_s);
    click(u"choice:30 seconds"_s);
    ASSERT_TRUE(popupsClosed());
    EXPECT_EQ(rowSubtitle(u"tapSeconds"_s), u"30 seconds"_s);
    ASSERT_TRUE(
        waitUntil([&] { return stored().value_or(QString()).contains(u"\"tapSec\":30"_s); }));

    // What was stored is what a fresh start reads.
    PlayerPrefs::reset();
    // The reset before this put the defaults back in memory, so the values checked below can only
    // come from the store.
    runTask(PlayerPrefs::load());
    EXPECT_FALSE(PlayerPrefs::gTap);
    EXPECT_EQ(PlayerPrefs::holdSpeed, 3.0);
    EXPECT_EQ(PlayerPrefs::tapSec, 30);
    // Leaves the defaults behind for the tests that follow, as the temporary preferences don't
    // cover these static values.
    PlayerPrefs::reset();
}

// The key dialog stores the key trimmed; saving blanks removes it and the row says "Not set".
TEST_F(AccountViewsTest, TheSubtitleKeyIsTrimmedAndBlanksRemoveIt) {
    ASSERT_NO_FATAL_FAILURE(show());
    click(u"subtitleKeyRow"_s);
    QPointer<QQuickItem> field = waitFor(u"subtitleKeyField"_s);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->hasActiveFocus());
    typeText(u"  abc123  "_s);
    click(u"subtitleKeySave"_s);
    ASSERT_TRUE(waitUntil([&] { return rowSubtitle(u"subtitleKeyRow"_s) == u"Set"_s; }));
    // Comparing the whole list of values also shows that one entry was stored and not two.
    EXPECT_EQ(credentials.secrets.values(), QStringList{u"abc123"_s});

    // The field starts with the stored key; blanks in its place remove it.
    click(u"subtitleKeyRow"_s);
    field = waitFor(u"subtitleKeyField"_s);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), u"abc123"_s);
    // Sets the text directly because typing would add to the stored key instead of replacing it.
    // This time the dialog is confirmed with Return, so both ways of saving are used.
    field->setProperty("text", u"   "_s);
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return rowSubtitle(u"subtitleKeyRow"_s) == u"Not set"_s; }));
    EXPECT_TRUE(credentials.secrets.isEmpty());

    // A keyring that refuses says so and the row keeps what it showed.
    credentials.failWrites = true;
    click(u"subtitleKeyRow"_s);
    field = waitFor(u"subtitleKeyField"_s);
    ASSERT_NE(field, nullptr);
    typeText(u"xyz"_s);
    click(u"subtitleKeySave"_s);
    // This wait relies on the two successful saves above staying silent: a message from either
    // would already be in the list and end the wait early.
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.last(), u"Couldn't save the key: the keyring refused it"_s);
    EXPECT_EQ(rowSubtitle(u"subtitleKeyRow"_s), u"Not set"_s);
}

// The theme and accent rows change the frame's colours and mark the choice.
TEST_F(AccountViewsTest, ThemeAndAccentChangeTheColours) {
    // Mode and accent are process-wide and are put back at the end. The test sets its own start,
    // light with accent 0, so the comparisons don't depend on what ran before.
    const AppThemeMode mode = AppTheme::mode();
    const int accent = AppTheme::accent();
    AppTheme::setMode(AppThemeMode::Light);
    AppTheme::setAccent(0);
    ASSERT_NO_FATAL_FAILURE(show());
    QQuickItem* page = find(u"settingsList"_s)->parentItem();
    // The theme's colours are animated, so the light background may be read only once the
    // animation has stopped; a value from the middle of it would spoil the comparison below.
    ASSERT_TRUE(waitUntil(
        [&] { return AppTheme::colorAnimation().state() == QAbstractAnimation::Stopped; }));
    const QColor lightBackground = page->property("color").value<QColor>();

    click(u"themeRow"_s);
    QQuickItem* check = nullptr;
    ASSERT_NE(waitFor(u"choice:Light"_s), nullptr);
    // Searches inside the Light entry only, because the check mark's name doesn't say which choice
    // it belongs to.
    check = findItem(find(u"choice:Light"_s), u"choiceCheck"_s);
    EXPECT_TRUE(check && check->isVisible());
    click(u"choice:Dark"_s);
    ASSERT_TRUE(popupsClosed());
    EXPECT_EQ(AppTheme::mode(), AppThemeMode::Dark);
    EXPECT_EQ(rowSubtitle(u"themeRow"_s), u"Dark"_s);
    // Both conditions are needed: the animation can still be stopped just before it starts, and
    // the colour already differs in the middle of it.
    ASSERT_TRUE(waitUntil([&] {
        return page->property("color").value<QColor>() != lightBackground &&
               AppTheme::colorAnimation().state() == QAbstractAnimation::Stopped;
    }));
    EXPECT_LT(page->property("color").value<QColor>().lightness(), lightBackground.lightness());

    // Read after the switch to dark, so that the later difference comes from the accent alone.
    const QColor primary = AppTheme::scheme().primary;
    click(u"accent3"_s);
    EXPECT_EQ(AppTheme::accent(), 3);
    EXPECT_EQ(find(u"accent3"_s)->property("selected").toBool(), true);
    EXPECT_EQ(find(u"accent0"_s)->property("selected").toBool(), false);
    EXPECT_NE(AppTheme::scheme().primary, primary);

    // A restored -1 on a desktop without a colour of its own marks no dot.
    AppTheme::setAccent(-1);
    settle();
    // Covers accents 0 to 7. The dot of accent 3, selected before, has to lose its mark as well.
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(find(u"accent"_s + QString::number(i))->property("selected").toBool()) << i;
    }
    AppTheme::setMode(mode);
    AppTheme::setAccent(accent);
}

// After an import the switch shows the restored value, not the one read when the page opened.
TEST_F(AccountViewsTest, AnImportedSwitchValueIsShown) {
    auto pickers = std::make_shared<testing_support::FakePickers>();
    DesktopMedia::setActiveForTesting(true);
    DesktopMedia::setPickersForTesting(pickers);
    // Replaces the reads of the library with fixed answers: true, no media and an empty table. The
    // import then depends on the file's settings alone.
    BackupActions::setLibraryReadsForTesting({
        []() -> QCoro::Task<bool> { co_return true; },
        []() -> QCoro::Task<QList<MediaAssetPtr>> { co_return {}; },
        []() -> QCoro::Task<QHash<QString, qint64>> { co_return {}; },
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(u"backup.json"_s);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(R"({"app":"Vexalune","version":1,"settings":{"always_open_externally":true}})");
    // Closing writes the buffered text to disk; until then the import could read an empty file.
    out.close();
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_TRUE(waitUntil([&] { return visible(u"settingsList"_s); }));
    // The switch starts off, so the on state awaited below has to come from the imported file.
    EXPECT_FALSE(find(u"alwaysOpenExternally"_s)->property("on").toBool());

    // The answer is queued before the click, so it is ready when the import asks for a file.
    pickers->queue(testing_support::FakePickers::chosen(path));
    click(u"importBackupRow"_s);
    // The page stays open throughout, so the row has to follow the change by itself. The service's
    // value is checked separately, as the row and the setting could differ.
    ASSERT_TRUE(
        waitUntil([&] { return find(u"alwaysOpenExternally"_s)->property("on").toBool(); }));
    EXPECT_TRUE(SettingsService::alwaysOpenExternally());
    BackupActions::setLibraryReadsForTesting({});
    DesktopMedia::setPickersForTesting(nullptr);
    DesktopMedia::setActiveForTesting(std::nullopt);
}

// ---- the Me section's account card and actions over the fake back end ----

class MeAccountViewTest : public AccountViewsTest {
protected:
    // The fake back end is installed before a page is shown, so the page finds the account that
    // the test has put into it.
    void SetUp() override {
        AccountViewsTest::SetUp();
        AccountService::available = true;
        CloudBackend::setInstance(&backend);
    }
    void TearDown() override {
        // A request still held at the gate is let go first. The window follows, and the back end
        // is removed last, so neither of them loses it while it may still be in use.
        gate.open();
        AccountViewsTest::TearDown();
        CloudBackend::setInstance(nullptr);
        AccountService::available = false;
    }
    // The tab is put inside a rectangle that it fills, which gives it a parent to take its size
    // from.
    void showMe() { ASSERT_NO_FATAL_FAILURE(show("Rectangle { MeTab { anchors.fill: parent } }")); }
    MeTabState* me() const { return root->findChild<MeTabState*>(); }
    QString text(const QString& name) const {
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QString();
    }
    // A password account without Google, so the password rows and dialogs apply. Tests that need
    // another provider change providerIds afterwards.
    static FakeCloudBackend::Account ann(bool verified = true) {
        return {u"u1"_s, u"ann@example.org"_s, u"secret1"_s, verified, {u"password"_s}};
    }
    // True as soon as one of the rows shows, so a false result proves that none does, while a true
    // one doesn't prove that all do.
    bool accountRowsShown() const {
        return visible(u"meBackUpToAccount"_s) || visible(u"meRestoreFromAccount"_s) ||
               visible(u"meSignOut"_s) || visible(u"meDeleteAccount"_s) ||
               visible(u"meChangePassword"_s);
    }

    FakeCloudBackend backend;
    // Holds the store's answers back for tests that point backend.backupGate at it. Without that,
    // opening it in TearDown has no effect on them.
    testing_support::Gate gate;
};

TEST_F(MeAccountViewTest, TheCardInEachState) {
    struct Case {
        const char* name;
        bool available;
        std::optional<FakeCloudBackend::Account> account;
        QString title, subtitle;
        bool rows, resend;
    };
    const Case cases[] = {
        {"unavailable", false, std::nullopt, u"Not signed in"_s, u"Accounts aren't available yet"_s,
         false, false},
        {"nobody signed in", true, std::nullopt, u"Not signed in"_s,
         u"Log in to back up your playlists and settings"_s, false, false},
        {"verified", true, ann(true), u"ann@example.org"_s, u"Signed in"_s, true, false},
        {"not verified", true, ann(false), u"ann@example.org"_s, u"Email not verified yet"_s, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AccountService::available = c.available;
        backend.account = c.account;
        // The server's view agrees with the account, so reloading the unverified user doesn't turn
        // it into a verified one in the middle of the case. With nobody signed in this is false.
        backend.verifiedOnServer = c.account && c.account->verified;
        ASSERT_NO_FATAL_FAILURE(showMe());
        EXPECT_EQ(text(u"accountTitle"_s), c.title);
        EXPECT_EQ(text(u"accountSubtitle"_s), c.subtitle);
        EXPECT_EQ(accountRowsShown(), c.rows);
        EXPECT_EQ(visible(u"resendLink"_s), c.resend);
        // "Log in" and "Sign up" only where accounts exist and nobody is signed in.
        const bool logIn = c.available && !c.account;
        EXPECT_EQ(visible(u"meLogIn"_s), logIn);
        EXPECT_EQ(visible(u"meSignUp"_s), logIn);
        EXPECT_EQ(text(u"avatarLetter"_s), c.account ? u"A"_s : QString());
        // Page and window are dropped after each case, so the next one is built from the new state
        // and doesn't merely react to a change.
        root.reset();
        window.reset();
        settle();
    }
    // The unverified user was reloaded at the start, and only that one.
    EXPECT_EQ(backend.reloads, 1);
}

TEST_F(MeAccountViewTest, TheBackupStatusShowsOnceLoadedAndALateAnswerIsDropped) {
    backend.account = ann();
    // With the answer held back, the page stays in its loading state until the test opens the
    // gate.
    backend.backupGate = &gate;
    ASSERT_NO_FATAL_FAILURE(showMe());
    EXPECT_EQ(rowSubtitle(u"meBackUpToAccount"_s), QString()) << "nothing while loading";
    gate.open();
    ASSERT_TRUE(
        waitUntil([&] { return rowSubtitle(u"meBackUpToAccount"_s) == u"Not backed up yet"_s; }));

    // An answer for an account that has signed out meanwhile changes nothing.
    testing_support::Gate later;
    backend.backupGate = &later;
    backend.documents.insert(u"u2"_s, {u"{}"_s, backend.serverTime});
    // The sign-in makes the page ask for the second user's backup, and the sign-out follows while
    // that answer is still held. The document stored for u2 matters: its date would show in the
    // subtitle if the late answer were taken over.
    backend.signIn({u"u2"_s, u"bob@example.org"_s, u"secret2"_s, true, {u"password"_s}});
    backend.signOutNow();
    later.open();
    settle();
    // Read from the state object and not from the row, which is no longer shown after signing out.
    EXPECT_EQ(me()->backupSubtitle(), QString());
    EXPECT_FALSE(accountRowsShown());
}

TEST_F(MeAccountViewTest, BackingUpWithoutAKnownStatusAsksFirstAndANetworkFailureUploadsNothing) {
    backend.account = ann();
    // The failure stays set, so both the load when the page opens and the one started by the click
    // fail.
    backend.storeFailure = u"unavailable"_s;
    ASSERT_NO_FATAL_FAILURE(showMe());
    settle();
    EXPECT_EQ(rowSubtitle(u"meBackUpToAccount"_s), QString()) << "a failed load stays unknown";
    click(u"meBackUpToAccount"_s);
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.last(), u"No connection — check your internet and try again"_s);
    // With the status unknown, an upload could replace a backup without asking. The failed query
    // therefore ends the action, and the busy state is released again.
    EXPECT_EQ(backend.writes, 0);
    EXPECT_FALSE(me()->cloudBusy());
}

TEST_F(MeAccountViewTest, BackingUpOverAnExistingBackupAsksBeforeReplacingIt) {
    backend.account = ann();
    backend.documents.insert(u"u1"_s, {u"{}"_s, backend.serverTime});
    ASSERT_NO_FATAL_FAILURE(showMe());
    // Waits until the date is known. The row shows the fake's server time, and the click that
    // follows then runs with an existing backup on record.
    ASSERT_TRUE(waitUntil([&] {
        return rowSubtitle(u"meBackUpToAccount"_s) == u"Last backup: 12 May 2026 14:05"_s;
    }));
    click(u"meBackUpToAccount"_s);
    ASSERT_NE(waitFor(u"dialogAction1"_s), nullptr);
    EXPECT_TRUE(find(u"dialogAction1"_s) != nullptr);
    click(u"dialogAction1"_s);
    // Counts the write before the message is read, so the confirmation is checked against an
    // upload that has really taken place.
    ASSERT_TRUE(waitUntil([&] { return backend.writes == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.last(), u"Backed up to your account"_s);
    // The document held an empty object before, so finding the "app" key proves that it was
    // replaced by a real backup.
    EXPECT_TRUE(backend.documents.value(u"u1"_s).json->contains(u"\"app\""_s));
    // The upload is over before the action is: the subtitle may be read only when the busy state
    // has ended.
    ASSERT_TRUE(waitUntil([&] { return !me()->cloudBusy(); }));
    EXPECT_TRUE(rowSubtitle(u"meBackUpToAccount"_s).startsWith(u"Last backup: "_s));
    // The new backup has a time of its own, so the row must no longer show the one from the old
    // document.
    EXPECT_NE(rowSubtitle(u"meBackUpToAccount"_s), u"Last backup: 12 May 2026 14:05"_s);
}

TEST_F(MeAccountViewTest, ChangingThePassword) {
    backend.account = ann();
    ASSERT_NO_FATAL_FAILURE(showMe());
    // Opens the dialog and checks that the first field has the focus, as the typing below goes
    // wherever the focus is.
    auto open = [&] {
        click(u"meChangePassword"_s);
        QQuickItem* current = waitFor(u"currentPassword"_s);
        ASSERT_NE(current, nullptr);
        ASSERT_TRUE(current->hasActiveFocus());
    };
    // Both fields start masked; the eye shows them.
    ASSERT_NO_FATAL_FAILURE(open());
    QQuickItem* next = find(u"newPassword"_s);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->property("echoMode").toInt(), 2) << "TextInput.Password";
    click(u"showPasswords"_s);
    EXPECT_EQ(next->property("echoMode").toInt(), 0) << "TextInput.Normal";
    // An empty new password closes without a word.
    typeText(u"secret1"_s);
    click(u"changePasswordOk"_s);
    ASSERT_TRUE(popupsClosed());
    // The next check is that nothing was said, so a late message first gets time to arrive.
    settle();
    EXPECT_TRUE(shown.isEmpty());
    // A wrong current one says so and changes nothing.
    ASSERT_NO_FATAL_FAILURE(open());
    typeText(u"wrong"_s);
    // Return in the first field moves on to the second, and Return there confirms the dialog. That
    // is why the text typed next lands in the new password.
    QTest::keyClick(window.get(), Qt::Key_Return);
    typeText(u"better1"_s);
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    // The text for password dialogs is used here, not the general one about email or password.
    EXPECT_EQ(shown.last(), u"Wrong password"_s);
    EXPECT_EQ(backend.account->password, u"secret1"_s);
    ASSERT_NO_FATAL_FAILURE(open());
    typeText(u"secret1"_s);
    QTest::keyClick(window.get(), Qt::Key_Return);
    typeText(u"better1"_s);
    click(u"changePasswordOk"_s);
    // The message about the wrong password is still in the list, so the second entry is the one to
    // wait for.
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown.last(), u"Password changed"_s);
    EXPECT_EQ(backend.account->password, u"better1"_s);
}

TEST_F(MeAccountViewTest, AGoogleAccountIsDeletedThroughTheChooser) {
    backend.account = ann();
    backend.account->providerIds = {u"google.com"_s};
    backend.googleCancels = true;
    ASSERT_NO_FATAL_FAILURE(showMe());
    EXPECT_FALSE(visible(u"meChangePassword"_s));
    click(u"meDeleteAccount"_s);
    ASSERT_NE(waitFor(u"deleteAccountOk"_s), nullptr);
    // Without a password provider there is nothing to type: the dialog has no password field, and
    // the Google chooser confirms instead.
    EXPECT_FALSE(visible(u"deletePassword"_s));
    click(u"deleteAccountOk"_s);
    ASSERT_TRUE(popupsClosed());
    settle();
    EXPECT_TRUE(shown.isEmpty()) << "a cancelled chooser says nothing";
    EXPECT_TRUE(backend.deletedUsers.isEmpty());

    // The cancelled attempt must leave the account usable, so the same steps are repeated with a
    // chooser that agrees.
    backend.googleCancels = false;
    click(u"meDeleteAccount"_s);
    click(u"deleteAccountOk"_s);
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.last(), u"Account deleted"_s);
    EXPECT_EQ(backend.deletedUsers, QStringList{u"u1"_s});
    // The card follows the account's removal by itself, a little later than the message, so it is
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return text(u"accountTitle"_s) == u"Not signed in"_s; }));
    EXPECT_FALSE(accountRowsShown());
}

// A password account confirms with its password: an empty one stops without a word, a wrong one
// keeps the account with the service's message, the right one deletes it. (The password once
// reached the account service as a temporary that was freed twice.)
TEST_F(MeAccountViewTest, APasswordAccountIsDeletedWithItsPassword) {
    backend.account = ann();
    ASSERT_NO_FATAL_FAILURE(showMe());
    // One complete attempt: opens the dialog, checks that the field is focused and masked, types
    // the password, confirms, and waits until the dialog has closed. What came of it is left to
    // the caller.
    const auto confirmWith = [&](const QString& password) {
        click(u"meDeleteAccount"_s);
        QQuickItem* field = waitFor(u"deletePassword"_s);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->hasActiveFocus());
        EXPECT_EQ(field->property("echoMode").toInt(), 2) << "TextInput.Password";
        typeText(password);
        click(u"deleteAccountOk"_s);
        ASSERT_TRUE(popupsClosed());
        settle();
    };
    // The dialog closes and nothing is sent. The check for silence matters for the waits below
    // too, which count the messages from zero.
    ASSERT_NO_FATAL_FAILURE(confirmWith(QString()));
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_NO_FATAL_FAILURE(confirmWith(u"wrong"_s));
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.last(), u"Wrong email or password"_s);
    // A wrong password stops the deletion at the confirmation, so the user is still there for the
    // last attempt.
    EXPECT_TRUE(backend.deletedUsers.isEmpty());
    ASSERT_NO_FATAL_FAILURE(confirmWith(u"secret1"_s));
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown.last(), u"Account deleted"_s);
    EXPECT_EQ(backend.deletedUsers, QStringList{u"u1"_s});
    ASSERT_TRUE(waitUntil([&] { return text(u"accountTitle"_s) == u"Not signed in"_s; }));
}

TEST_F(MeAccountViewTest, SigningOutAndResendingTheLink) {
    backend.account = ann(false);
    ASSERT_NO_FATAL_FAILURE(showMe());
    click(u"resendLink"_s);
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.last(), u"Verification link sent to ann@example.org"_s);
    EXPECT_EQ(backend.verificationsSent, 1);

    click(u"meSignOut"_s);
    // Signing out asks first, and only the dialog's second action carries it out.
    ASSERT_NE(waitFor(u"dialogAction1"_s), nullptr);
    click(u"dialogAction1"_s);
    ASSERT_TRUE(waitUntil([&] { return text(u"accountTitle"_s) == u"Not signed in"_s; }));
    EXPECT_FALSE(accountRowsShown());
    // The one message is the one about the verification link.
    EXPECT_EQ(shown.size(), 1) << "signing out says nothing";
}

TEST(SettingsLabels, SpeedsAndThemes) {
    // Whole speeds drop their decimals, so 2.0 reads "2x", while 1.5 keeps the digit it needs.
    const std::pair<double, const char16_t*> speeds[] = {
        {1.5, u"1.5x"}, {2.0, u"2x"}, {3.0, u"3x"}};
    for (const auto& [speed, label] : speeds) {
        EXPECT_EQ(SettingsActions::speedLabel(speed), QString::fromUtf16(label)) << speed;
    }
    EXPECT_EQ(SettingsActions::themeLabel(AppThemeMode::System), u"Follow system"_s);
    EXPECT_EQ(SettingsActions::themeLabel(AppThemeMode::Light), u"Light"_s);
    EXPECT_EQ(SettingsActions::themeLabel(AppThemeMode::Dark), u"Dark"_s);
    EXPECT_EQ(SettingsActions::themeLabel(AppThemeMode::Black), u"Black (AMOLED)"_s);
}

// Adds an update offer to the page fixture. The host for updates is a test name, and links that
// would open in a browser are recorded instead.
class UpdateDialogViewTest : public AccountViewsTest {
protected:
    void SetUp() override {
        AccountViewsTest::SetUp();
        UpdateHosts::setForTesting({u"updates.example.org"_s, {}});
        // Returning true tells the launcher that the link was opened. The lambda writes into a
        // member, so TearDown removes it before the fixture goes.
        UrlLauncher::setOpenerForTesting([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    void TearDown() override {
        UrlLauncher::setOpenerForTesting({});
        UpdateHosts::resetForTesting();
        AccountViewsTest::TearDown();
    }
    // Offers build 77 by the route the app takes at launch, through the shared environment. The
    // info carries no download link, which the download test relies on.
    QCoro::Task<void> offer() {
        UpdateInfo info;
        info.version = u"2.1"_s;
        info.build = 77;
        info.notesEn = u"Faster scanning"_s;
        return AppLibraryEnvironment::shared()->showUpdateDialog(QVariant::fromValue(info));
    }

    // Sets the flag once the dialog has been answered, so a test can click while the offer is
    // still waiting. The function is static and takes plain pointers: the test object and the flag
    // both have to outlive the coroutine.
    static QCoro::Task<void> offerAndMark(UpdateDialogViewTest* test, bool* done) {
        co_await test->offer();
        *done = true;
    }

    QList<QUrl> opened;
};

TEST_F(UpdateDialogViewTest, LaterAtLaunchPutsTheBuildOff) {
    ASSERT_NO_FATAL_FAILURE(show());
    bool done = false;
    // The task is kept in a variable and not passed to runTask(), which would wait here for an
    // answer that only the click below can give.
    auto showing = offerAndMark(this, &done);
    ASSERT_NE(waitFor(u"updateTitle"_s), nullptr);
    EXPECT_EQ(find(u"updateTitle"_s)->property("text").toString(), u"Vexalune 2.1 is available"_s);
    EXPECT_EQ(find(u"updateNotes"_s)->property("text").toString(), u"Faster scanning"_s);
    click(u"laterButton"_s);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The number of the offered build is stored, so it is this build that is put off and not
    // updates as such.
    EXPECT_EQ(prefs->getInt(account_keys::updateDismissedBuild), 77);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateDialogViewTest, LaterOnAManualCheckPutsNothingOff) {
    ASSERT_NO_FATAL_FAILURE(show());
    UpdateInfo info;
    info.version = u"2.1"_s;
    info.build = 77;
    bool done = false;
    // The lambda captures nothing and gets its data as parameters. Those are copied into the
    // coroutine's frame, while captures would be lost with the temporary lambda at the first
    // suspension. The false marks a check made by hand.
    auto showing = [](UpdateInfo offered, bool* finished) -> QCoro::Task<void> {
        co_await UpdateActions::showUpdateDialog(std::move(offered), false);
        *finished = true;
    }(info, &done);
    click(u"laterButton"_s);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The same button as in the launch test, but the user asked for this check, so the answer must
    // not silence the offer at the next launch.
    EXPECT_FALSE(prefs->contains(account_keys::updateDismissedBuild));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateDialogViewTest, DownloadOpensTheProductPageWithoutATrustedUrl) {
    ASSERT_NO_FATAL_FAILURE(show());
    bool done = false;
    auto showing = offerAndMark(this, &done);
    click(u"downloadButton"_s);
    // Waits for both, so the test doesn't depend on whether the link is opened before or after the
    // dialog's task ends.
    ASSERT_TRUE(waitUntil([&] { return done && !opened.isEmpty(); }));
    // With no link in the info, the address is built from the configured update host. Comparing
    // the whole list also shows that it was opened once.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://updates.example.org/vexalune/"_s)});
    // Choosing the download doesn't put the build off.
    EXPECT_FALSE(prefs->contains(account_keys::updateDismissedBuild));
}

} // namespace
