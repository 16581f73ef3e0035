// The settings page's OpenSubtitles key dialog over the desktop's real keyring: gnome-keyring on
// a private bus, reached through the program's own keychain store (its own program: the keychain
// binds to one bus per process).
#include "app/player/open_subtitles.h"

#include "peers/gnome_keyring.h"

#include "support/find_item.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"
#include "support/temporary_preferences.h"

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

TEST(SettingsKeyring, TheKeyDialogStoresIntoTheKeyring) {
    // Comes before the window is made, since Qt Quick picks its scene graph back end when the
    // first window needs it.
    testing_support::useSoftwareSceneGraph();
    const testing_peers::GnomeKeyring keyring;
    ASSERT_TRUE(keyring.error().isEmpty()) << keyring.error().toStdString();
    // Has to precede the settings page, whose first read of the key would otherwise bind the
    // keychain to another bus.
    keyring.useAsSessionBus();
    testing_support::TemporaryPreferences prefs;

    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    QQuickWindow window;
    window.resize(800, 600);
    QQmlComponent component(&engine);
    // The popup host is a sibling of the scene, declared after it and so drawn above it.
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
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_NE(root, nullptr);
    // Sets the visual parent only; the unique_ptr still owns the page.
    root->setParentItem(window.contentItem());
    root->setSize(QSizeF(800, 600));
    window.show();
    // Key events go to the item with active focus, which needs an active window.
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto find = [&](const QString& name) { return findItem(window.contentItem(), name); };
    // Scene coordinates are the window's own, so the mapped centre is where the click lands.
    const auto click = [&](QQuickItem* item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    };
    // A row that does not exist yet gives an empty text, which matches neither "Not set" nor
    // "Set", so the waits go on.
    const auto subtitle = [&] {
        QQuickItem* row = find(u"subtitleKeyRow"_s);
        return row ? row->property("subtitle").toString() : QString();
    };
    // The first read of the keyring ends the loading state.
    ASSERT_TRUE(waitUntil([&] { return subtitle() == u"Not set"_s; }, std::chrono::seconds(30)));
    ASSERT_TRUE(waitUntil([&] { return find(u"subtitleKeyRow"_s)->isVisible(); }));
    QTest::qWait(200);

    click(find(u"subtitleKeyRow"_s));
    QPointer<QQuickItem> field;
    // The lookup is repeated because the field appears only with the dialog; typing before it has
    // focus would lose keys.
    ASSERT_TRUE(
        waitUntil([&] { return (field = find(u"subtitleKeyField"_s)) && field->hasActiveFocus(); },
                  std::chrono::seconds(30)));
    QTest::qWait(250);
    // The spaces around the key are typed on purpose: " my-key-42 " must be read back as
    // "my-key-42".
    for (QChar c : u" my-key-42 "_s) {
        QTest::keyClick(&window, c.toLatin1());
    }
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return subtitle() == u"Set"_s; }, std::chrono::seconds(30)));
    EXPECT_EQ(runTask(OpenSubtitles::apiKey(), std::chrono::seconds(30)), u"my-key-42"_s);
    // The key is in the keyring, not in the preferences.
    for (const QString& key : prefs->keys()) {
        EXPECT_FALSE(prefs->getString(key).value_or(QString()).contains(u"my-key"))
            << key.toStdString();
    }
    // The page goes while the window, the engine, the preferences and the keyring it uses still
    // stand.
    root.reset();
}

} // namespace
