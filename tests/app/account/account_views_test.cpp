// The settings page's PIN rows, the PIN dialog, the hidden-folders page and the launch update
// dialog in a window (software renderer), driven by keys and clicks over the real
// HiddenFoldersStore on a temporary preferences store. The PIN's key derivation is made fast.
#include "app/account/account_preference_keys.h"
#include "app/account/hidden_folders_screen_state.h"
#include "app/account/pin_actions.h"
#include "app/account/settings_screen_state.h"
#include "app/account/update_actions.h"
#include "app/account/update_hosts.h"
#include "app/account/update_service.h"
#include "app/library/home/app_library_environment.h"
#include "app/library/scan/desktop_folder.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/look/glass_popup_host.h"
#include "app/look/snackbars.h"
#include "app/platform/url_launcher.h"

#include "support/find_item.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"
#include "support/temporary_preferences.h"
#include "tests/app/account/named_folder.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using testing_support::findItem;
using testing_support::runTask;
using testing_support::waitUntil;

QCoro::Task<QString> fastDerivation(QString salt, QString pin) {
    co_return salt + u'|' + pin;
}

class AccountViewsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    void SetUp() override {
        HiddenFoldersStore::setKeyDerivationForTesting(fastDerivation);
        HiddenFoldersScreenState::setFolderSourceForTesting(
            [this]() -> QCoro::Task<QList<MediaFolderPtr>> { co_return folders; });
        QObject::connect(&Snackbars::instance(), &Snackbars::message, &receiver,
                         [this](const QString& text) { shown.append(text); });
    }

    void TearDown() override {
        root.reset();
        window.reset();
        engine.reset();
        settle();
        PinActions::setAskerForTesting({});
        HiddenFoldersScreenState::setFolderSourceForTesting({});
        HiddenFoldersStore::setKeyDerivationForTesting({});
    }

    void settle(int rounds = 20) {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    // The settings page as the first page of the window's stack, with the popup host beside it.
    void show() {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        window = std::make_unique<QQuickWindow>();
        window->resize(800, 600);
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Vexalune\n"
                          "Item {\n"
                          "  Item { id: scene; anchors.fill: parent\n"
                          "    StackView { id: stack; anchors.fill: parent\n"
                          "      initialItem: SettingsScreen {} }\n"
                          "    NavigatorHost { stack: stack } }\n"
                          "  GlassPopupHost { anchors.fill: parent; scene: scene }\n"
                          "}",
                          QUrl());
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_NE(root, nullptr);
        root->setParentItem(window->contentItem());
        root->setSize(QSizeF(800, 600));
        window->show();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
    }

    QQuickItem* find(const QString& name) const { return findItem(window->contentItem(), name); }
    bool visible(const QString& name) const {
        QQuickItem* item = find(name);
        return item != nullptr && item->isVisible();
    }
    QQuickItem* waitFor(const QString& name) {
        QQuickItem* found = nullptr;
        waitUntil([&] {
            found = find(name);
            return found != nullptr && found->isVisible() && found->width() > 0;
        });
        // Popups fade in over 200 ms: act on them once they rest.
        waitUntil([] { return false; }, std::chrono::milliseconds(250));
        return find(name);
    }
    void click(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
        settle();
    }
    void click(const QString& name) { click(waitFor(name)); }
    bool popupsClosed() {
        return waitUntil([&] {
            auto* host = root->findChild<GlassPopupHost*>();
            return host != nullptr && host->openPopups() == 0;
        });
    }
    // Types into the open PIN dialog and presses OK (Enter, or the button).
    void enterPin(const QString& text, bool withEnter = true) {
        QPointer<QQuickItem> field = waitFor(u"pinField"_s);
        ASSERT_NE(field, nullptr);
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
    void cancelPin() {
        QPointer<QQuickItem> field = waitFor(u"pinField"_s);
        click(u"pinCancel"_s);
        ASSERT_TRUE(waitUntil([&] { return field.isNull(); }));
        settle();
    }
    void storePin(const QString& pin) { runTask(HiddenFoldersStore::setPin(pin)); }
    QString rowTitle(const QString& name) const {
        QQuickItem* row = find(name);
        return row ? row->property("title").toString() : QString();
    }

    testing_support::TemporaryPreferences prefs;
    QList<MediaFolderPtr> folders;
    QObject receiver;
    QStringList shown;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> root;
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
    EXPECT_TRUE(runTask(HiddenFoldersStore::checkPin(u"1234"_s)));
}

TEST_F(AccountViewsTest, EightDigitsWithZerosAreAPin) {
    ASSERT_NO_FATAL_FAILURE(show());
    click(u"setPinRow"_s);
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
    EXPECT_FALSE(HiddenFoldersStore::hasPin());
    EXPECT_EQ(rowTitle(u"setPinRow"_s), u"Set PIN"_s);
}

TEST_F(AccountViewsTest, ChangingAPinWhoseSecondPromptIsCancelledKeepsTheOld) {
    storePin(u"1111"_s);
    ASSERT_NO_FATAL_FAILURE(show());
    EXPECT_EQ(rowTitle(u"setPinRow"_s), u"Change PIN"_s);
    click(u"setPinRow"_s);
    ASSERT_NO_FATAL_FAILURE(enterPin(u"1111"_s));
    ASSERT_NO_FATAL_FAILURE(enterPin(u"2222"_s));
    ASSERT_NO_FATAL_FAILURE(cancelPin());
    EXPECT_EQ(shown.last(), u"The PINs don't match"_s);
    EXPECT_TRUE(runTask(HiddenFoldersStore::checkPin(u"1111"_s)));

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
    EXPECT_EQ(HiddenFoldersStore::hiddenFolderIds(), QStringList{u"/v/a"_s});
}

TEST_F(AccountViewsTest, FiveWrongPinsThenTheLockOutWithoutADialog) {
    storePin(u"1111"_s);
    ASSERT_NO_FATAL_FAILURE(show());
    for (int i = 0; i < 5; ++i) {
        click(u"hiddenFoldersRow"_s);
        ASSERT_NO_FATAL_FAILURE(enterPin(u"9999"_s));
        EXPECT_EQ(shown.last(), u"Wrong PIN"_s);
    }
    click(u"hiddenFoldersRow"_s);
    settle(40);
    EXPECT_TRUE(shown.last().startsWith(u"Too many wrong attempts — try again in "_s))
        << shown.last().toStdString();
    EXPECT_EQ(root->findChild<GlassPopupHost*>()->openPopups(), 0);
    EXPECT_EQ(find(u"pinField"_s), nullptr);
}

TEST_F(AccountViewsTest, LettersCanBeTypedAndAreRefusedByTheRoutine) {
    ASSERT_NO_FATAL_FAILURE(show());
    click(u"setPinRow"_s);
    ASSERT_NO_FATAL_FAILURE(enterPin(u"12a4"_s));
    EXPECT_EQ(shown.last(), u"The PIN must be 4 to 8 digits"_s);
}

TEST_F(AccountViewsTest, HiddenFoldersShowAndTheLastLeaves) {
    storePin(u"1111"_s);
    runTask(HiddenFoldersStore::setHidden(u"/v/a"_s, true));
    runTask(HiddenFoldersStore::setHidden(u"/v/gone"_s, true));
    folders = {std::make_shared<account_testing::NamedFolder>(u"/v/a"_s, u"a"_s),
               std::make_shared<account_testing::NamedFolder>(u"/v/b"_s, u"b"_s)};
    ASSERT_NO_FATAL_FAILURE(show());
    click(u"hiddenFoldersRow"_s);
    ASSERT_NO_FATAL_FAILURE(enterPin(u"1111"_s));
    ASSERT_TRUE(waitUntil([&] { return visible(u"show_/v/a"_s); }));
    EXPECT_FALSE(visible(u"noHiddenFolders"_s));
    // The page slides in: click once it rests.
    waitUntil([] { return false; }, std::chrono::milliseconds(600));
    click(u"show_/v/a"_s);
    ASSERT_TRUE(waitUntil([&] { return visible(u"noHiddenFolders"_s); }));
    EXPECT_EQ(find(u"show_/v/b"_s), nullptr);
    // The folder whose videos are gone was never listed and stays hidden.
    EXPECT_EQ(HiddenFoldersStore::hiddenFolderIds(), QStringList{u"/v/gone"_s});
    click(u"hiddenFoldersBack"_s);
    EXPECT_TRUE(waitUntil([&] { return visible(u"setPinRow"_s); }));
}

// The routine's refusals, without a window: the asker answers as the dialog would.
TEST_F(AccountViewsTest, TheRoutineRefusesThreeAndNineDigits) {
    for (const QString& entry : {u"123"_s, u"123456789"_s, u"12 34"_s}) {
        PinActions::setAskerForTesting(
            [entry](QString) -> QCoro::Task<std::optional<QString>> { co_return entry; });
        QObject context;
        EXPECT_FALSE(runTask(PinActions::setPin(&context)));
        EXPECT_EQ(shown.last(), u"The PIN must be 4 to 8 digits"_s);
    }
    EXPECT_FALSE(HiddenFoldersStore::hasPin());
}

class UpdateDialogViewTest : public AccountViewsTest {
protected:
    void SetUp() override {
        AccountViewsTest::SetUp();
        UpdateHosts::setForTesting({u"updates.example.org"_s, {}});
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
    QCoro::Task<void> offer() {
        UpdateInfo info;
        info.version = u"2.1"_s;
        info.build = 77;
        info.notesEn = u"Faster scanning"_s;
        return AppLibraryEnvironment::shared()->showUpdateDialog(QVariant::fromValue(info));
    }

    static QCoro::Task<void> offerAndMark(UpdateDialogViewTest* test, bool* done) {
        co_await test->offer();
        *done = true;
    }

    QList<QUrl> opened;
};

TEST_F(UpdateDialogViewTest, LaterAtLaunchPutsTheBuildOff) {
    ASSERT_NO_FATAL_FAILURE(show());
    bool done = false;
    auto showing = offerAndMark(this, &done);
    ASSERT_NE(waitFor(u"updateTitle"_s), nullptr);
    EXPECT_EQ(find(u"updateTitle"_s)->property("text").toString(), u"Vexalune 2.1 is available"_s);
    EXPECT_EQ(find(u"updateNotes"_s)->property("text").toString(), u"Faster scanning"_s);
    click(u"laterButton"_s);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(prefs->getInt(account_keys::updateDismissedBuild), 77);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateDialogViewTest, LaterOnAManualCheckPutsNothingOff) {
    ASSERT_NO_FATAL_FAILURE(show());
    UpdateInfo info;
    info.version = u"2.1"_s;
    info.build = 77;
    bool done = false;
    auto showing = [](UpdateInfo offered, bool* finished) -> QCoro::Task<void> {
        co_await UpdateActions::showUpdateDialog(std::move(offered), false);
        *finished = true;
    }(info, &done);
    click(u"laterButton"_s);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(prefs->contains(account_keys::updateDismissedBuild));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateDialogViewTest, DownloadOpensTheProductPageWithoutATrustedUrl) {
    ASSERT_NO_FATAL_FAILURE(show());
    bool done = false;
    auto showing = offerAndMark(this, &done);
    click(u"downloadButton"_s);
    ASSERT_TRUE(waitUntil([&] { return done && !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://updates.example.org/vexalune/"_s)});
    EXPECT_FALSE(prefs->contains(account_keys::updateDismissedBuild));
}

} // namespace
