/*
 * Builds a small QML scene around the page under test, shows it in a window and drives it with
 * simulated input. showPage() must come first, since the finding, clicking and typing methods use
 * the window it makes. Input methods end with settle(), so queued reactions have had a chance to
 * run before the test looks. TearDown() takes the scene apart in the reverse order of its making.
 */
#include "support/stack_page_test.h"

#include "support/find_item.h"
#include "support/qml_view_helpers.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"
#include "support/stack_rest.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QTest>

namespace testing_support {

void StackPageTest::SetUpTestSuite() {
    useSoftwareSceneGraph();
}

// The root goes before the window that shows it, and the engine last, because the items' bindings
// and contexts depend on it.
void StackPageTest::TearDown() {
    root.reset();
    window.reset();
    engine.reset();
    settle();
}

void StackPageTest::settle(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        // Returns early when nothing is pending, so 20 rounds are no fixed delay of 100 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void StackPageTest::showPage(const QByteArray& page, QSize size, bool waitUntilActive) {
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    warnings.clear();
    // Connected before the component is created, so warnings raised during creation are kept as
    // well.
    collectWarnings(engine.get(), warnings);
    window = std::make_unique<QQuickWindow>();
    window->resize(size);
    QQmlComponent component(engine.get());
    // The page text is pasted in as the value of initialItem, so it must be a complete QML object
    // or expression that can stand there.
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Vexalune\n"
                      "Item {\n"
                      "  Item { id: scene; anchors.fill: parent\n"
                      "    StackView { id: stack; anchors.fill: parent\n"
                      "      initialItem: " +
                          page +
                          " }\n"
                          "    NavigatorHost { stack: stack } }\n"
                          "  GlassPopupHost { anchors.fill: parent; scene: scene }\n"
                          "}",
                      QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // create() hands ownership to the caller. setParentItem() below sets only the visual parent,
    // so the unique_ptr remains the owner.
    root.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_NE(root, nullptr);
    root->setParentItem(window->contentItem());
    root->setSize(QSizeF(size));
    window->show();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    if (waitUntilActive) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    settle();
}

QQuickItem* StackPageTest::find(const QString& name) const {
    return findItem(window->contentItem(), name);
}

QQuickItem* StackPageTest::waitFor(const QString& name) {
    // The result is not used: when the item has not shown within 5 s, the method goes on and
    // returns whatever find() gives, so callers check for null.
    waitUntil([&] {
        QQuickItem* found = find(name);
        return found != nullptr && found->isVisible() && found->width() > 0;
    });
    // The predicate never holds, so this turns the event loop for the whole of popupRest, letting
    // animations run where a sleep would halt them.
    waitUntil([] { return false; }, popupRest);
    // Looked up again, since the item may have been destroyed or replaced during the rest.
    return find(name);
}

bool StackPageTest::waitForStackRest() {
    // Qualified because the method's own name hides the free function.
    return testing_support::waitForStackRest(window->contentItem());
}

void StackPageTest::clickCentre(QQuickItem* item) {
    // An unscaled item of 40 by 20 at scene position (100, 50) is clicked at (120, 60).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    settle();
}

void StackPageTest::typeText(const QString& text) {
    for (const QChar c : text) {
        // Each character is sent as Latin-1, and one outside that range would turn into 0, so the
        // text must stay within it.
        QTest::keyClick(window.get(), c.toLatin1());
    }
    settle();
}

} // namespace testing_support
