// The cast device picker and the cast overlay in a window (software renderer) with real clicks:
// the menu's "Cast to TV" opens the picker, which says "Searching..." with its progress circle
// until the search ends; a row casts to its receiver and the overlay shows in place of the
// picture, its play / pause and stop reaching the cast; a failed search ends the spinner with
// "Nothing found on this network" and the refresh button.

#include "tests/app/player/player_screen_fixture.h"
#include "tests/app/player/recording_cast.h"

#include "app/look/glass_popup_host.h"
#include "app/look/glass_sheet.h"
#include "app/network/cast_target.h"
#include "app/player/cast_device_picker.h"

#include "support/find_item.h"
#include "support/gate.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <stdexcept>

namespace player_test {
namespace {

using testing_support::findItem;
using testing_support::waitUntil;

// What QML reported as warnings while a test ran (an uncaught error in a binding fails it).
QStringList& qmlWarnings() {
    static QStringList list;
    return list;
}

QtMessageHandler previousHandler = nullptr;

void collectQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((type == QtWarningMsg || type == QtCriticalMsg) && message.contains(u".qml"_qs)) {
        qmlWarnings().append(message);
    }
    if (previousHandler) {
        previousHandler(type, context, message);
    }
}

class CastViews : public PlayerScreenTest {
protected:
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    void SetUp() override {
        qmlWarnings().clear();
        previousHandler = qInstallMessageHandler(collectQmlWarnings);
        PlayerScreenTest::SetUp();
        PlayerScreenServices shared = services();
        shared.showSheet = [](QUrl content, QVariantMap properties, GlassSheetOptions options) {
            return showGlassSheet(std::move(content), std::move(properties), options);
        };
        // The real picker over a search the test answers.
        shared.pickCastDevice = [this] {
            return pickCastDevice(CastPickerTheme::Dark,
                                  [this]() -> QCoro::Task<QList<CastTarget>> {
                                      co_await searchGate.wait();
                                      if (searchFails) {
                                          throw std::runtime_error("no network");
                                      }
                                      const QList<CastTarget> found = receivers;
                                      co_return found;
                                  });
        };
        shared.makeCast = [this](const CastTarget& target) -> std::shared_ptr<PlayerCast> {
            castTo.append(target.name());
            return cast;
        };
        PlayerScreenState::setSharedForTesting(handler.get(), &shared);
        cast->startGate.open();
        cast->controlGate->open();
    }

    void TearDown() override {
        root.reset();
        window.reset();
        engine.reset();
        settle();
        PlayerScreenState::setSharedForTesting(nullptr, nullptr);
        PlayerScreenTest::TearDown();
        qInstallMessageHandler(previousHandler);
        EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(u'\n').toStdString();
    }

    void show(const QList<PlayItem>& items) {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        window = std::make_unique<QQuickWindow>();
        window->resize(800, 600);
        QQmlComponent component(engine.get());
        component.setData(
            "import QtQuick\nimport Vexalune\n"
            "Item {\n"
            "  id: top\n"
            "  property var items\n"
            "  property alias page: page\n"
            "  Item { id: scene; anchors.fill: parent\n"
            "    PlayerScreen { id: page; anchors.fill: parent; items: top.items } }\n"
            "  GlassPopupHost { anchors.fill: parent; scene: scene }\n"
            "}",
            QUrl());
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("items"), PlayerScreenState::itemsValue(items)}})));
        ASSERT_NE(root, nullptr);
        QQuickItem* page = root->property("page").value<QQuickItem*>();
        ASSERT_NE(page, nullptr);
        root->setParentItem(window->contentItem());
        root->setSize(QSizeF(800, 600));
        window->show();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
        state = page->property("screenState").value<PlayerScreenState*>();
        ASSERT_NE(state, nullptr);
    }

    QQuickItem* find(const QString& name) const { return findItem(window->contentItem(), name); }
    bool shows(const QString& name) const {
        QQuickItem* item = find(name);
        return item != nullptr && item->isVisible();
    }
    QString text(const QString& name) const {
        QQuickItem* item = find(name);
        return item != nullptr ? item->property("text").toString() : QString();
    }
    // An item of that name that shows and has a size, once it came to rest.
    QQuickItem* waitFor(const QString& name) {
        waitUntil([&] {
            QQuickItem* found = find(name);
            return found != nullptr && found->isVisible() && found->width() > 0 &&
                   found->height() > 0;
        });
        // Sheets slide in over 250 ms: click where they come to rest.
        waitUntil([] { return false; }, std::chrono::milliseconds(300));
        return find(name);
    }
    void click(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
        settle();
    }
    void click(const QString& name) { click(waitFor(name)); }
    // Scrolls the list that holds the item until the item lies inside the window.
    void scrollTo(QQuickItem* item) {
        QQuickItem* list = item != nullptr ? item->parentItem() : nullptr;
        while (list != nullptr && !list->inherits("QQuickFlickable")) {
            list = list->parentItem();
        }
        ASSERT_NE(list, nullptr);
        const QRectF inScene = item->mapRectToScene(item->boundingRect());
        const double overhang = inScene.bottom() - window->height();
        if (overhang > 0) {
            list->setProperty("contentY", list->property("contentY").toDouble() + overhang + 8);
            settle();
        }
    }
    void openPicker() {
        click(u"menuButton"_qs);
        QQuickItem* row = waitFor(u"menuCast"_qs);
        ASSERT_NO_FATAL_FAILURE(scrollTo(row));
        click(row);
        ASSERT_NE(waitFor(u"castDevicePicker"_qs), nullptr);
    }

    testing_support::Gate searchGate;
    bool searchFails = false;
    QList<CastTarget> receivers{
        CastTarget::forChromecast(ChromecastDevice{
            .name = u"Living Room"_qs, .address = u"192.168.1.20"_qs, .port = 8009}),
    };
    std::shared_ptr<RecordingCast> cast = std::make_shared<RecordingCast>();
    QStringList castTo;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> root;
    PlayerScreenState* state = nullptr;
};

TEST_F(CastViews, ARowOfThePickerCastsAndTheOverlayDrivesTheCast) {
    ASSERT_NO_FATAL_FAILURE(show({video(u"/videos/a.mp4"_qs)}));
    ASSERT_NO_FATAL_FAILURE(openPicker());
    EXPECT_TRUE(shows(u"castSearching"_qs));
    EXPECT_FALSE(shows(u"castRefresh"_qs));
    EXPECT_EQ(text(u"castEmptyText"_qs), u"Searching..."_qs);

    searchGate.open();
    ASSERT_TRUE(waitUntil([&] { return shows(u"castTarget0"_qs); }));
    EXPECT_FALSE(shows(u"castSearching"_qs));
    EXPECT_TRUE(shows(u"castRefresh"_qs));
    EXPECT_FALSE(shows(u"castEmptyText"_qs));
    click(u"castTarget0"_qs);

    ASSERT_TRUE(waitUntil([&] { return shows(u"castOverlay"_qs); }));
    EXPECT_EQ(castTo, QStringList{u"Living Room"_qs});
    EXPECT_EQ(text(u"castingTo"_qs), u"Casting to Living Room"_qs);
    EXPECT_EQ(text(u"castTitle"_qs), state->title());
    EXPECT_FALSE(state->controlsShown()) << "the overlay stands in for the controls";
    EXPECT_TRUE(waitUntil([&] { return !shows(u"controls"_qs); }));

    click(u"castPlayPause"_qs);
    EXPECT_TRUE(waitUntil([&] { return cast->calls.contains(u"pause"_qs); }));
    EXPECT_FALSE(state->castPlaying());
    click(u"castStop"_qs);
    EXPECT_TRUE(waitUntil([&] { return !shows(u"castOverlay"_qs); }));
    EXPECT_EQ(cast->calls.last(), u"stop"_qs);
    EXPECT_FALSE(state->casting());
}

TEST_F(CastViews, AFailedSearchEndsTheSpinnerWithNothingFoundAndTheRefreshButton) {
    searchFails = true;
    ASSERT_NO_FATAL_FAILURE(show({video(u"/videos/a.mp4"_qs)}));
    ASSERT_NO_FATAL_FAILURE(openPicker());
    searchGate.open();
    EXPECT_TRUE(waitUntil([&] { return shows(u"castRefresh"_qs); }));
    EXPECT_FALSE(shows(u"castSearching"_qs));
    EXPECT_EQ(text(u"castEmptyText"_qs), u"Nothing found on this network"_qs);
    EXPECT_TRUE(castTo.isEmpty());
    // A tap above the picker closes it with no choice, so the cast's question ends here.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(window->width() / 2, 10));
    EXPECT_TRUE(waitUntil([&] { return !shows(u"castDevicePicker"_qs); }));
}

TEST_F(CastViews, TheOverlaysBackButtonLeavesThePlayerAndStopsTheCast) {
    searchGate.open();
    ASSERT_NO_FATAL_FAILURE(show({video(u"/videos/a.mp4"_qs)}));
    ASSERT_NO_FATAL_FAILURE(openPicker());
    click(u"castTarget0"_qs);
    ASSERT_TRUE(waitUntil([&] { return shows(u"castOverlay"_qs); }));
    click(u"castBack"_qs);
    EXPECT_TRUE(waitUntil([&] { return state == nullptr || state->isDisposed(); }));
    EXPECT_EQ(cast->calls.last(), u"stop"_qs);
}

} // namespace
} // namespace player_test
