/*
 * Builds the player page in a real window and drives it with mouse clicks, while QML warnings
 * gather in one list for the whole process. SetUp installs the message handler and shares the
 * services, show() creates engine, window and page, and the helpers then find, await, scroll to
 * and click items. TearDown takes all this apart in reverse dependency order and checks the
 * warnings last. A test has to call show() before the helpers, since they work on its window.
 */
#include "tests/app/player/player_window_fixture.h"

#include "app/look/glass_sheet.h"

#include "support/find_item.h"
#include "support/qml_view_helpers.h"
#include "support/run_task.h"

#include <QQmlComponent>
#include <QTest>

namespace player_test {
namespace {

using testing_support::findItem;
using testing_support::waitUntil;

// What QML reported as warnings (with their file) while a test ran.
QStringList& qmlWarnings() {
    static QStringList list;
    return list;
}

// Kept at file level because a Qt message handler is a plain function and can't carry state of its
// own.
QtMessageHandler previousHandler = nullptr;

void collectQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QLatin1String category(context.category ? context.category : "");
    // A message counts as QML's if it mentions a .qml file or its category is exactly "qml" or
    // "js". A warning from plain C++ code therefore doesn't fail a test.
    const bool fromQml =
        message.contains(QLatin1String(".qml")) || category == u"qml" || category == u"js";
    if ((type == QtWarningMsg || type == QtCriticalMsg) && fromQml) {
        qmlWarnings().append(message);
    }
    // Collected messages are passed on too, so they still reach the test's log.
    if (previousHandler) {
        previousHandler(type, context, message);
    }
}

} // namespace

void PlayerWindowTest::SetUp() {
    if (failOnQmlWarnings) {
        qmlWarnings().clear();
        // Installed before the base fixture starts, so that warnings raised during its setup are
        // collected as well.
        previousHandler = qInstallMessageHandler(collectQmlWarnings);
    }
    PlayerScreenTest::SetUp();
    share(windowServices());
}

void PlayerWindowTest::TearDown() {
    closeRequests.reset();
    // A plain pointer into root's tree, cleared before root deletes the page.
    page = nullptr;
    // The items go before the window that displays them and the engine that runs their bindings.
    root.reset();
    window.reset();
    engine.reset();
    settle();
    // Withdrawn only once the page is gone, as its screen works with these shared services.
    PlayerScreenState::setSharedForTesting(nullptr, nullptr);
    PlayerScreenTest::TearDown();
    if (failOnQmlWarnings) {
        // Restored after the base teardown, so that warnings raised while the page is being
        // destroyed also fail the test.
        qInstallMessageHandler(previousHandler);
        previousHandler = nullptr;
        EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(u'\n').toStdString();
    }
}

PlayerScreenServices PlayerWindowTest::windowServices() {
    PlayerScreenServices shared = services();
    shared.showSheet = [](QUrl content, QVariantMap properties, GlassSheetOptions options) {
        return showGlassSheet(std::move(content), std::move(properties), options);
    };
    return shared;
}

void PlayerWindowTest::share(const PlayerScreenServices& shared) {
    PlayerScreenState::setSharedForTesting(handler.get(), &shared);
}

void PlayerWindowTest::show(const QList<PlayItem>& items, int start) {
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    if (failOnQmlWarnings) {
        // Puts what this engine reports into the same list that the message handler fills.
        testing_support::collectWarnings(engine.get(), qmlWarnings());
    }
    window = std::make_unique<QQuickWindow>();
    window->resize(windowSize);
    QQmlComponent component(engine.get());
    // The page over the window's scene, with the popup host beside it, as in the program.
    component.setData("import QtQuick\nimport Vexalune\n"
                      "Item {\n"
                      "  id: top\n"
                      "  property var items\n"
                      "  property int startIndex\n"
                      "  property alias page: page\n"
                      "  Item { id: scene; anchors.fill: parent\n"
                      "    PlayerScreen { id: page; anchors.fill: parent; items: top.items;\n"
                      "                   startIndex: top.startIndex } }\n"
                      "  GlassPopupHost { anchors.fill: parent; scene: scene }\n"
                      "}",
                      QUrl());
    // A failed ASSERT leaves only show(), not the test that called it, and the members below it
    // then stay unset.
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // The initial properties are set before creation completes, so the page starts with its items
    // instead of seeing an empty list first. A root that is not a QQuickItem becomes null and
    // fails the next check.
    root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{QStringLiteral("items"), PlayerScreenState::itemsValue(items)},
         {QStringLiteral("startIndex"), start}})));
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    page = root->property("page").value<QQuickItem*>();
    ASSERT_NE(page, nullptr);
    // The page is known here only as a QQuickItem, so its QML signal has to be named by string.
    closeRequests = std::make_unique<QSignalSpy>(page, SIGNAL(closeRequested()));
    // This sets the visual parent only: root stays owned by its unique_ptr.
    root->setParentItem(window->contentItem());
    root->setSize(QSizeF(windowSize));
    window->show();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    settle();
    state = page->property("screenState").value<PlayerScreenState*>();
    ASSERT_NE(state, nullptr);
}

QQuickItem* PlayerWindowTest::find(const QString& name) const {
    return findItem(window->contentItem(), name);
}

bool PlayerWindowTest::shows(const QString& name) const {
    QQuickItem* item = find(name);
    return item != nullptr && item->isVisible();
}

QQuickItem* PlayerWindowTest::waitFor(const QString& name, std::chrono::milliseconds timeout) {
    waitUntil(
        [&] {
            QQuickItem* found = find(name);
            return found != nullptr && found->isVisible() && found->width() > 0 &&
                   found->height() > 0;
        },
        timeout);
    // Sheets slide in over 250 ms: click where they come to rest.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    // Looked up afresh, since the item may have been replaced during the wait. A timeout is not
    // reported here; click() fails on a null item.
    return find(name);
}

void PlayerWindowTest::click(QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    settle();
}

void PlayerWindowTest::click(const QString& name) {
    click(waitFor(name));
}

void PlayerWindowTest::scrollTo(QQuickItem* item) {
    QQuickItem* list = item != nullptr ? item->parentItem() : nullptr;
    // Compared by class name, which also matches types derived from Flickable, such as ListView.
    while (list != nullptr && !list->inherits("QQuickFlickable")) {
        list = list->parentItem();
    }
    ASSERT_NE(list, nullptr);
    const QRectF inScene = item->mapRectToScene(item->boundingRect());
    const double overhang = inScene.bottom() - window->height();
    if (overhang > 0) {
        // In a window 600 high, an item ending at 650 overhangs by 50, so the list moves by 58 and
        // leaves 8 pixels below the item.
        list->setProperty("contentY", list->property("contentY").toDouble() + overhang + 8);
        settle();
    }
}

void PlayerWindowTest::openCastPicker() {
    click(u"menuButton"_qs);
    QQuickItem* row = waitFor(u"menuCast"_qs);
    // An ASSERT inside scrollTo() ends only that function; this wrapper ends the picker's opening
    // too. The click must follow the scroll, because it aims at where the item is at that moment.
    ASSERT_NO_FATAL_FAILURE(scrollTo(row));
    click(row);
    ASSERT_NE(waitFor(u"castDevicePicker"_qs), nullptr);
}

} // namespace player_test
