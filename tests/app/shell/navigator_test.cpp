// The navigator: pushes made before any page stack exists wait for one, a window that goes closes
// its pages, the hostless mode completes pushes at once; and in a real page stack, a page
// pushed before the window's root was made shows in it, the way back closes a page without
// a back guard, and a page pushed to show at once skips the stack's transition.

#include "app/shell/navigator.h"

#include "support/find_item.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"
#include "support/temporary_preferences.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

using testing_support::runTask;
using testing_support::waitUntil;

// A push's task with what it completed with, once it has.
struct Pushed {
    // The push starts here, as a QCoro task runs up to its first suspension when it is created;
    // the tests count the requests right after this constructor.
    Pushed(Navigator& navigator, const QString& page,
           Navigator::Entry entry = Navigator::Entry::Animated)
        : task(run(navigator.push(page, {}, entry), result)) {}
    // The task is a by-value parameter, so it lives in the coroutine's frame while suspended. The
    // result is a reference to the member below, so a Pushed must stay where it is until its push
    // has completed.
    static QCoro::Task<void> run(QCoro::Task<QVariant> push, std::optional<QVariant>& into) {
        into = co_await std::move(push);
    }
    // Declared before the task because members are initialised in this order: a push that
    // completed inside the constructor would otherwise write to an optional that does not exist
    // yet.
    std::optional<QVariant> result;
    QCoro::Task<void> task;
};

// Argument 1 of pushRequested is the page's URL; argument 0 is the id that the tests hand back to
// pageClosed().
QStringList pageFiles(const QSignalSpy& requests) {
    QStringList files;
    for (const QList<QVariant>& request : requests) {
        files << request.at(1).toUrl().fileName();
    }
    return files;
}

TEST(Navigator, PushesBeforeAnyHostWaitAndReachTheFirstHostInPushOrder) {
    const std::unique_ptr<Navigator> made = Navigator::createForTesting();
    Navigator& navigator = *made;
    QSignalSpy requests(&navigator, &Navigator::pushRequested);
    Pushed first(navigator, QStringLiteral("PlayerScreen"));
    Pushed second(navigator, QStringLiteral("SettingsScreen"));
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(navigator.heldPages(), 2);
    EXPECT_FALSE(first.result.has_value()) << "a held push is not dropped";

    navigator.attachHost();
    ASSERT_EQ(pageFiles(requests), (QStringList{QStringLiteral("PlayerScreen.qml"),
                                                QStringLiteral("SettingsScreen.qml")}));
    EXPECT_EQ(navigator.heldPages(), 0);
    navigator.pageClosed(requests.at(0).at(0).toInt(), QStringLiteral("done"));
    navigator.pageClosed(requests.at(1).at(0).toInt(), QVariant());
    runTask(std::move(first.task));
    runTask(std::move(second.task));
    EXPECT_EQ(first.result, QVariant(QStringLiteral("done")));
    EXPECT_EQ(navigator.openPages(), 0);
    navigator.detachHost();
}

TEST(Navigator, AGoneHostClosesItsPagesAndTheNextPushWaitsForTheNextHost) {
    const std::unique_ptr<Navigator> made = Navigator::createForTesting();
    Navigator& navigator = *made;
    QSignalSpy requests(&navigator, &Navigator::pushRequested);
    navigator.attachHost();
    Pushed shown(navigator, QStringLiteral("PlayerScreen"));
    ASSERT_EQ(requests.count(), 1);
    // No pageClosed() is sent for the page, so the task below can only end because the navigator
    // completes it when its host goes.
    navigator.detachHost();
    runTask(std::move(shown.task));
    // An empty optional never equals a QVariant, so this also proves that the push completed, with
    // an invalid QVariant as its value.
    EXPECT_EQ(shown.result, QVariant()) << "the window's pages closed with it";

    Pushed later(navigator, QStringLiteral("SettingsScreen"));
    EXPECT_EQ(requests.count(), 1);
    navigator.attachHost();
    ASSERT_EQ(requests.count(), 2);
    navigator.pageClosed(requests.at(1).at(0).toInt(), QVariant());
    runTask(std::move(later.task));
    navigator.detachHost();
}

TEST(Navigator, TheHostlessModeCompletesPushesAtOnceThoseWaitingIncluded) {
    const std::unique_ptr<Navigator> made = Navigator::createForTesting();
    Navigator& navigator = *made;
    QSignalSpy requests(&navigator, &Navigator::pushRequested);
    Pushed waiting(navigator, QStringLiteral("PlayerScreen"));
    // Switched on with one push already waiting, so both paths are covered: the held push is
    // released, and the next one starts in this mode.
    navigator.setHostless(true);
    runTask(std::move(waiting.task));
    Pushed atOnce(navigator, QStringLiteral("PlayerScreen"));
    runTask(std::move(atOnce.task));
    EXPECT_EQ(waiting.result, QVariant());
    EXPECT_EQ(atOnce.result, QVariant());
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(navigator.openPages(), 0);
}

// The window's page stack over a first page, as the root item has it.
class NavigatorScene : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    // The order matters: the items go before the window that shows them, and the engine goes last
    // because objects made from QML must not outlive it. The scene tests share
    // Navigator::instance(), so queued events are run here rather than in the next test.
    void TearDown() override {
        root.reset();
        window.reset();
        engine.reset();
        QCoreApplication::processEvents();
    }

    // Returns void because the ASSERT macros leave a function by a plain return; callers wrap it
    // in ASSERT_NO_FATAL_FAILURE so that a failure here ends the test as well.
    void show() {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        window = std::make_unique<QQuickWindow>();
        window->resize(400, 300);
        QQmlComponent component(engine.get());
        // The initial item makes the stack's depth 1 before any push. The 400 ms fade is long
        // enough for a test to look at a page while it is still entering.
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Vexalune\n"
                          "Item {\n"
                          "    anchors.fill: parent\n"
                          "    StackView { id: stack; objectName: \"stack\"; anchors.fill: parent;"
                          " initialItem: Item {}\n"
                          "        pushEnter: Transition { NumberAnimation { property: "
                          "\"opacity\"; from: 0; to: 1; duration: 400 } } }\n"
                          "    NavigatorHost { stack: stack }\n"
                          "}\n",
                          QUrl());
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_NE(root, nullptr) << component.errorString().toStdString();
        // Sets the visual parent only, which anchors.fill needs; the root still belongs to the
        // unique_ptr.
        root->setParentItem(window->contentItem());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        stack = testing_support::findItem(root.get(), QStringLiteral("stack"));
        ASSERT_NE(stack, nullptr);
    }

    int depth() const { return stack->property("depth").toInt(); }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> root;
    // Owned by the root item, so it is valid only between show() and TearDown().
    QQuickItem* stack = nullptr;
    // The pushed page is a real screen, which reads the preferences.
    testing_support::TemporaryPreferences preferences;
};

TEST_F(NavigatorScene, APagePushedBeforeTheRootWasMadeShowsOverTheFirstPage) {
    Navigator& navigator = Navigator::instance();
    Pushed launch(navigator, QStringLiteral("MusicPlayerScreen"));
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_TRUE(waitUntil([&] { return depth() == 2; }));
    QPointer<QQuickItem> page = stack->property("currentItem").value<QQuickItem*>();
    ASSERT_TRUE(page);
    ASSERT_NE(qmlContext(page), nullptr);
    EXPECT_EQ(qmlContext(page)->baseUrl().fileName(), QStringLiteral("MusicPlayerScreen.qml"));
    EXPECT_FALSE(launch.result.has_value());

    // The way back closes a page without a back guard.
    navigator.pop();
    ASSERT_TRUE(waitUntil([&] { return depth() == 1; }));
    runTask(std::move(launch.task));
    // The navigator counts the first page too, so 1 means that no pushed page is left.
    EXPECT_EQ(navigator.depth(), 1);
}

// Held pushes keep their entry too: the launch file's page is pushed before the root exists.
TEST_F(NavigatorScene, AnImmediatePushShowsItsPageWithoutTheTransitionAnAnimatedOneFades) {
    Navigator& navigator = Navigator::instance();
    Pushed launch(navigator, QStringLiteral("MusicPlayerScreen"), Navigator::Entry::Immediate);
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_TRUE(waitUntil([&] { return depth() == 2; }));
    auto* shown = stack->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(shown, nullptr);
    // Checked as soon as the depth is 2: with the 400 ms transition running, the stack would be
    // busy and the opacity below 1.
    EXPECT_FALSE(stack->property("busy").toBool());
    EXPECT_DOUBLE_EQ(shown->opacity(), 1.0);

    Pushed next(navigator, QStringLiteral("MusicPlayerScreen"));
    // The depth rises when the push begins, not when the fade ends, which leaves the checks below
    // time to see the page at an opacity under 1.
    ASSERT_TRUE(waitUntil([&] { return depth() == 3; }));
    EXPECT_TRUE(stack->property("busy").toBool()) << "an animated push runs the transition";
    EXPECT_LT(stack->property("currentItem").value<QQuickItem*>()->opacity(), 1.0);

    // One call closes both pushed pages, so both tasks can be run to their end before the locals
    // they write to go away.
    navigator.popToRoot();
    ASSERT_TRUE(waitUntil([&] { return depth() == 1; }));
    runTask(std::move(launch.task));
    runTask(std::move(next.task));
}

} // namespace
