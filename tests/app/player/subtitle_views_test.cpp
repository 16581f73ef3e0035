// The subtitle sheet and the drawn subtitles in a window (software renderer) with real clicks:
// the subtitles button opens the sheet, an entry chooses a file, "Outline" restyles the drawn
// text while the sheet stays open, and the screen takes its keys back once a sheet has closed.
// Any warning a QML file raises (an uncaught error in a binding or handler) fails the test. A
// second run draws with OpenGL (see software_scene_graph.h), where the outline's soft shadow is
// a shader effect the software renderer never runs.

#include "tests/app/player/player_screen_fixture.h"

#include "app/look/glass_effects.h"
#include "app/look/glass_popup_host.h"
#include "app/look/glass_sheet.h"
#include "app/player/player_prefs.h"
#include "app/player/player_sheet.h"
#include "app/player/subtitle_search_state.h"

#include "support/find_item.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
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

QtMessageHandler previousHandler = nullptr;

void collectQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool fromQml = message.contains(QLatin1String(".qml")) ||
                         QLatin1String(context.category ? context.category : "") == u"qml" ||
                         QLatin1String(context.category ? context.category : "") == u"js";
    if ((type == QtWarningMsg || type == QtCriticalMsg) && fromQml) {
        qmlWarnings().append(message);
    }
    if (previousHandler) {
        previousHandler(type, context, message);
    }
}

class SubtitleViews : public PlayerScreenTest {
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
        PlayerScreenState::setSharedForTesting(handler.get(), &shared);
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

    // The player page over the window's scene, with the popup host beside it, as in the program.
    void show(const QList<PlayItem>& items) {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QObject::connect(engine.get(), &QQmlEngine::warnings, [](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors) {
                qmlWarnings().append(error.toString());
            }
        });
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
        ASSERT_FALSE(state->loading());
    }

    QQuickItem* find(const char* name) const {
        return findItem(window->contentItem(), QString::fromLatin1(name));
    }
    // An item of that name that shows and has a size (a popup's content, once it opened).
    QQuickItem* waitFor(const char* name) {
        QQuickItem* found = nullptr;
        waitUntil([&] {
            found = find(name);
            return found != nullptr && found->isVisible() && found->width() > 0 &&
                   found->height() > 0;
        });
        // The sheet slides in over 250 ms: click where it comes to rest.
        waitUntil([] { return false; }, std::chrono::milliseconds(300));
        return find(name);
    }
    void click(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
        settle();
    }
    int outlineCopies() const {
        QQuickItem* drawn = find("videoSubtitles");
        return drawn != nullptr
                   ? findItem(drawn, QStringLiteral("subtitleOutline"))->property("count").toInt()
                   : -1;
    }
    // Waits until no sheet is open any more.
    bool sheetsClosed() {
        return waitUntil([&] {
            auto* host = root->findChild<GlassPopupHost*>();
            return host != nullptr && host->openPopups() == 0;
        });
    }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> root;
    PlayerScreenState* state = nullptr;
};

TEST_F(SubtitleViews, TheSubtitlesButtonOpensTheSheetAndAnEntryChoosesTheFile) {
    sidecarFiles = {QStringLiteral("/videos/a.en.srt")};
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    click(find("subtitlesButton"));
    ASSERT_NE(waitFor("subtitleSheet"), nullptr);
    EXPECT_NE(find("chooseSubtitleFile"), nullptr);
    click(waitFor("subtitleEntry_file:/videos/a.en.srt"));
    ASSERT_TRUE(sheetsClosed());
    EXPECT_TRUE(waitUntil([&] { return state->chosenSubtitleFile().has_value(); }));
    EXPECT_EQ(state->chosenSubtitleFile(), QStringLiteral("/videos/a.en.srt"));
    EXPECT_NE(fake->state().track.subtitle, QStringLiteral("no"));
}

TEST_F(SubtitleViews, OutlineRestylesTheDrawnTextWithoutReopeningTheSheet) {
    PlayItem item = video(QStringLiteral("/videos/a.mkv"));
    fake->addMedia(QStringLiteral("/videos/a.mkv"),
                   FakeMedia{.duration = 100s, .subtitleTracks = 1});
    ASSERT_NO_FATAL_FAILURE(show({item}));
    state->controls()->openSubtitleSheet();
    click(waitFor("subtitleEntry_1"));
    ASSERT_TRUE(sheetsClosed());
    fake->reportSubtitleText(QStringLiteral("Hello there"));
    settle();
    QQuickItem* text = find("videoSubtitles");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(findItem(text, QStringLiteral("subtitleText"))->property("text").toString(),
              QStringLiteral("Hello there"));
    EXPECT_EQ(outlineCopies(), 0);

    state->showControlsBriefly();
    click(waitFor("subtitlesButton"));
    ASSERT_NE(waitFor("outlineRowSwitch"), nullptr);
    click(find("outlineRowSwitch"));
    EXPECT_TRUE(PlayerPrefs::subOutline);
    EXPECT_TRUE(waitUntil([&] { return outlineCopies() == 4; }));
    // The fifth, soft shadow wherever shader effects run.
    QQuickItem* soft = findItem(find("videoSubtitles"), QStringLiteral("subtitleSoftShadow"));
    ASSERT_NE(soft, nullptr);
    if (testing_support::openGlSceneGraphAsked()) {
        EXPECT_TRUE(GlassEffects::instance().shaders()) << "the OpenGL run must run shaders";
    }
    EXPECT_EQ(soft->property("count").toInt(), GlassEffects::instance().shaders() ? 1 : 0);
    // Drawn once with it (an effect's errors come with its first frame).
    window->grabWindow();
    // Still the same open sheet.
    EXPECT_NE(find("subtitleSheet"), nullptr);
    EXPECT_TRUE(find("subtitleSheet")->isVisible());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(sheetsClosed());
}

TEST_F(SubtitleViews, SpaceWorksRightAfterASheetCloses) {
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));
    advance(1s);
    ASSERT_TRUE(fake->state().playing);
    click(find("subtitlesButton"));
    ASSERT_NE(waitFor("subtitleSheet"), nullptr);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(sheetsClosed());
    settle();
    QTest::keyClick(window.get(), Qt::Key_Space);
    settle();
    EXPECT_FALSE(fake->state().playing);

    // The same after a choice.
    click(find("subtitlesButton"));
    click(waitFor("subtitleEntry_no"));
    ASSERT_TRUE(sheetsClosed());
    settle();
    QTest::keyClick(window.get(), Qt::Key_Space);
    settle();
    EXPECT_TRUE(fake->state().playing);
}

// The search sheet in the window, on scripted answers.
TEST_F(SubtitleViews, TheSearchSheetListsTheHitsAndClosesWithTheChosenDownload) {
    SubtitleSearchServices scripted;
    QStringList searched;
    scripted.apiKey = []() -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("key");
    };
    scripted.language = [] { return QStringLiteral("en"); };
    scripted.setLanguage = [](const QString&) {};
    scripted.search = [&searched](QString query,
                                  QString language) -> QCoro::Task<QList<SubtitleResult>> {
        searched.append(query + QLatin1Char('/') + language);
        QList<SubtitleResult> hits;
        hits.append(SubtitleResult{11, QStringLiteral("The Movie 2019 BluRay"), 4210});
        hits.append(SubtitleResult{12, QStringLiteral("The.Movie.2019.WEB"), 380});
        co_return hits;
    };
    scripted.download = [](SubtitleResult hit) -> QCoro::Task<QString> {
        co_return QStringLiteral("/cache/subtitles/%1-x.srt").arg(hit.fileId);
    };
    SubtitleSearchState::setServicesForTesting(scripted);
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));

    auto shown = showSubtitleSearch(QStringLiteral("The Movie 2019"));
    QQuickItem* second = waitFor("subtitleHit_1");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(searched, QStringList{QStringLiteral("The Movie 2019/en")});
    // X
    click(second);
    EXPECT_EQ(testing_support::runTask(std::move(shown)),
              QStringLiteral("/cache/subtitles/12-x.srt"));
    EXPECT_TRUE(sheetsClosed());
    SubtitleSearchState::setServicesForTesting(std::nullopt);
}

TEST_F(SubtitleViews, WithoutAKeyTheSearchSheetSaysSoAndCanBeDismissed) {
    SubtitleSearchServices scripted;
    scripted.apiKey = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    scripted.language = [] { return QStringLiteral("ja"); };
    scripted.setLanguage = [](const QString&) {};
    scripted.search = [](QString, QString) -> QCoro::Task<QList<SubtitleResult>> {
        ADD_FAILURE() << "searched without a key";
        co_return QList<SubtitleResult>();
    };
    scripted.download = [](SubtitleResult) -> QCoro::Task<QString> { co_return QString(); };
    SubtitleSearchState::setServicesForTesting(scripted);
    ASSERT_NO_FATAL_FAILURE(show({video(QStringLiteral("/videos/a.mp4"))}));

    auto shown = showSubtitleSearch(QStringLiteral("The Movie"));
    QQuickItem* message = waitFor("subtitleSearchMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("text").toString(),
              QStringLiteral("Add your OpenSubtitles API key in Settings first"));
    EXPECT_EQ(find("subtitleLanguage")->property("currentText").toString(),
              QString::fromUtf8("日本語"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(testing_support::runTask(std::move(shown)), std::nullopt);
    SubtitleSearchState::setServicesForTesting(std::nullopt);
}

} // namespace
} // namespace player_test
