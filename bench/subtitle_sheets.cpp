// The subtitle sheets on the player screen over real libmpv: from a click on the subtitles
// button to the first frame that shows the sheet, and from the moment the local OpenSubtitles
// stand-in's answer arrives to the first frame that shows its hits. Prints p50 and p95 over 20
// runs of each, in milliseconds. With --shots <folder> it also saves the README's pictures: the
// subtitle sheet with its style rows, the audio-track sheet, the search's hits and the message
// without a key. Needs an X server with OpenGL (run under xvfb-run), the ffmpeg command, and the
// Noto fonts for the language names.

#include "app/platform/media_player.h"
#include "app/platform/preferences.h"
#include "app/player/open_subtitles.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_screen_state.h"
#include "app/player/player_sheet.h"
#include "app/player/subtitle_names.h"
#include "app/player/subtitle_search_state.h"
#include "bench/file_asset.h"
#include "tests/app/player/fake_open_subtitles.h"
#include "tests/support/fake_credential_store.h"
#include "tests/support/find_item.h"
#include "tests/support/player_media_fixtures.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

// Drives the real player screen inside a window built here and times it from the frames that
// window swaps. main picks the render settings, then one Bench replaces the process-wide
// preferences, key store, search services and player with its own, and open() must succeed before
// a measure or picture starts. A measure listens to frameSwapped, triggers a sheet, keeps the time
// of the first swap whose scene meets its condition, and closes the sheet again before the next
// round. Samples end up in figures(), which reduces them to two percentiles. With a picture folder
// given, the same Bench is used for pictures and nothing is timed.
Q_IMPORT_QML_PLUGIN(VexalunePlugin)

using namespace std::chrono_literals;
using testing_support::findItem;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

constexpr int runs = 20;

// Milliseconds; both stay 0 when there were no samples.
struct Figures {
    double p50 = 0;
    double p95 = 0;
};

// Takes its own copy of the samples, so sorting leaves the caller's order alone. An empty list is
// answered first, because size() - 1 would wrap around on it.
Figures figures(std::vector<double> samples) {
    if (samples.empty()) {
        return {};
    }
    std::sort(samples.begin(), samples.end());
    auto at = [&samples](double q) {
        // Adding 0.5 before the cut to a whole number picks the nearest rank. With 20 samples p50
        // is 0.5 * 19 + 0.5 = 10, the 11th smallest, and p95 is 0.95 * 19 + 0.5 = 18.55, cut to
        // 18, the 19th smallest, so a single slowest run does not set p95.
        const auto index = static_cast<size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
        return samples[std::min(index, samples.size() - 1)];
    };
    return {at(0.5), at(0.95)};
}

// A file on disk presented as a library video. The path serves as its id, and the fixed title
// gives the pictures a film's name whatever the fixture file is called.
class VideoFile : public bench::FileAsset {
public:
    explicit VideoFile(const QString& path) : FileAsset(path) {
        id = path;
        title = QStringLiteral("The.Movie.2019.1080p.BluRay.x264-GRP.mkv");
        kind = MediaKind::Video;
    }
};

// A search answer of `count` hits.
QByteArray searchAnswer(int count) {
    QJsonArray data;
    const char* releases[] = {"The.Movie.2019.1080p.BluRay.x264-GRP", "The Movie 2019 WEB-DL",
                              "The.Movie.2019.720p.HDTV", "The Movie (2019) DVDRip"};
    for (int i = 0; i < count; ++i) {
        // Each hit gets its own file_id, while the four release names repeat. The counts fall by
        // whole-number division: 48210, 24105, 16070, 12052 and so on down to 1205 for the 40th.
        data.append(QJsonObject{
            {QStringLiteral("attributes"),
             QJsonObject{{QStringLiteral("release"), QString::fromLatin1(releases[i % 4])},
                         {QStringLiteral("download_count"), 48210 / (i + 1)},
                         {QStringLiteral("files"),
                          QJsonArray{QJsonObject{{QStringLiteral("file_id"), 1000 + i}}}}}}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

// The player screen in a window laid out as the program's: the page under the popup host.
class Bench {
public:
    // The output "libmpv" makes mpv draw through its render API instead of opening a window of its
    // own, and the null audio output needs no sound device.
    Bench()
        : m_handler(std::make_unique<MediaPlayer>(
              MediaPlayerConfig{.vo = QStringLiteral("libmpv"), .ao = QStringLiteral("null")})) {
        Preferences::setInstance(m_preferences.get());
        m_preferences->setString(QString::fromLatin1(subtitle_names::open_subtitles::addressKey),
                                 m_service.address());
        m_keychain.secrets.insert(
            QString::fromLatin1(subtitle_names::open_subtitles::credentialKey),
            QString::fromLatin1(player_test::FakeOpenSubtitles::kKey));
        OpenSubtitles::setCredentialStoreForTesting(&m_keychain);
        m_service.setSearch(player_test::FakeAnswer{.body = searchAnswer(40)});
        // The search as the sheet runs it, noting when the service's answer has arrived.
        SubtitleSearchServices services = SubtitleSearchServices::defaults();
        // The coroutine still reads `this` through the lambda after co_await resumes, so the
        // lambda must outlive a running search. The time is noted before the hits are handed back,
        // so what the sheet does with them falls inside the measured span.
        services.search = [this](QString query,
                                 QString language) -> QCoro::Task<QList<SubtitleResult>> {
            const QList<SubtitleResult> hits =
                co_await OpenSubtitles::search(std::move(query), std::move(language));
            m_answered = static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
            co_return hits;
        };
        SubtitleSearchState::setServicesForTesting(services);

        PlayerScreenServices screen = PlayerScreenServices::defaults();
        screen.desktop = true;
        screen.setFullscreen = [](bool) -> QCoro::Task<void> { co_return; };
        PlayerScreenState::setSharedForTesting(&m_handler, &screen);
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_window.resize(1280, 720);
        m_window.show();
        // Runs on for the life of the Bench without a restart: the search's answer and the frame
        // that shows it are both read from this clock, which lets one be subtracted from the
        // other.
        m_clock.start();
    }
    // The screen goes first, while the player, engine and window it uses still exist. The shared
    // hooks are then cleared because they point at members that are destroyed right after this
    // body.
    ~Bench() {
        m_root.reset();
        runTask(m_handler.player().stop());
        PlayerScreenState::setSharedForTesting(nullptr, nullptr);
        SubtitleSearchState::setServicesForTesting(std::nullopt);
        OpenSubtitles::setCredentialStoreForTesting(nullptr);
        Preferences::setInstance(nullptr);
    }

    // Returns false when the QML cannot be created, with its errors printed, or when the screen is
    // still loading after 10 seconds.
    bool open(const QString& file) {
        QQmlComponent component(&m_engine);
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
        const QList<PlayItem> items{PlayItem::asset(std::make_shared<VideoFile>(file))};
        // The items go in as initial properties, so the page's binding to top.items has them from
        // the start instead of first seeing an undefined list.
        m_root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("items"), PlayerScreenState::itemsValue(items)}})));
        if (!m_root) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return false;
        }
        // A parent item only places the root in the scene; m_root keeps the ownership, and the
        // destructor relies on that.
        m_root->setParentItem(m_window.contentItem());
        m_root->setSize(QSizeF(1280, 720));
        return waitUntil([&] { return !state()->loading(); }, 10s);
    }

    // Reaches the state through the root's `page` alias, so it may be called only after open() has
    // created the root.
    PlayerScreenState* state() const {
        return m_root->property("page")
            .value<QQuickItem*>()
            ->property("screenState")
            .value<PlayerScreenState*>();
    }
    QQuickItem* find(const char* name) const {
        return findItem(m_window.contentItem(), QString::fromLatin1(name));
    }
    AbstractMediaPlayer& player() { return m_handler.player(); }

    // The item must not be null. Its centre is mapped to scene coordinates, which are the
    // window's, and rounded to a whole pixel, so the click takes the same route through the window
    // as a user's.
    void click(QQuickItem* item) {
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&m_window, Qt::LeftButton, {}, at.toPoint());
    }
    void escape() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers before it returns and does not take ownership, so both events can
        // live on the stack.
        QCoreApplication::sendEvent(&m_window, &press);
        QCoreApplication::sendEvent(&m_window, &release);
    }
    // Waits until the sheets have left the scene, not just until they are hidden. One left over
    // would be found by name in the next round and taken for the newly opened sheet.
    bool sheetsClosed() {
        return waitUntil(
            [&] {
                QQuickItem* sheet = find("subtitleSheet");
                QQuickItem* search = find("subtitleSearchSheet");
                QQuickItem* audio = find("audioTrackSheet");
                return sheet == nullptr && search == nullptr && audio == nullptr;
            },
            5s);
    }
    void settle(std::chrono::milliseconds time) {
        // A condition that never holds makes waitUntil use up its whole time.
        waitUntil([] { return false; }, time);
    }

    // A click on the subtitles button to the first frame swapped once the sheet is in the
    // scene and shown.
    Figures sheetOpening() {
        std::vector<double> samples;
        for (int i = 0; i < runs; ++i) {
            // The button belongs to the controls, so they are called up before each click; this
            // and the pause after it stay outside the timed span.
            state()->showControlsBriefly();
            settle(300ms);
            QQuickItem* button = find("subtitlesButton");
            if (button == nullptr) {
                std::fprintf(stderr, "no subtitles button\n");
                return {};
            }
            double at = 0;
            QElapsedTimer clock;
            // The lambda refers to this round's local variables, so it has to be disconnected
            // before the round ends.
            const auto swapped = QObject::connect(&m_window, &QQuickWindow::frameSwapped, [&] {
                QQuickItem* sheet = find("subtitleSheet");
                // `at == 0` keeps the first match and ignores later frames. A sheet that exists
                // but has no height yet does not count: if a swap at 20 ms finds height 0 and one
                // at 36 ms finds 400, the sample is 36.
                if (at == 0 && sheet != nullptr && sheet->isVisible() && sheet->height() > 0) {
                    at = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                }
            });
            // Started before the click is sent, so the time spent handling the click counts too.
            clock.start();
            click(button);
            waitUntil([&] { return at > 0; }, 5s);
            QObject::disconnect(swapped);
            samples.push_back(at);
            settle(350ms);
            escape();
            sheetsClosed();
            settle(100ms);
        }
        return figures(samples);
    }

    // The service's answer arriving to the first frame swapped with its hits in the list.
    Figures searchResults() {
        std::vector<double> samples;
        for (int i = 0; i < runs; ++i) {
            // Cleared each round; otherwise the previous answer's time would satisfy the
            // `m_answered > 0` test before this round's answer had come.
            m_answered = 0;
            double drawn = 0;
            // The basic render loop syncs, renders and swaps in one go on this thread: hits in
            // the list when a frame was swapped were in that frame.
            const auto swapped = QObject::connect(&m_window, &QQuickWindow::frameSwapped, [&] {
                QQuickItem* hits = find("subtitleHits");
                if (drawn == 0 && m_answered > 0 && hits != nullptr &&
                    hits->property("count").toInt() > 0) {
                    drawn = static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
                }
            });
            auto shown = showSubtitleSearch(QStringLiteral("The Movie 2019"));
            waitUntil([&] { return drawn > 0; }, 10s);
            QObject::disconnect(swapped);
            // Both times come from m_clock: an answer at 5210.0 ms and a frame at 5238.5 ms give a
            // sample of 28.5 ms. The request itself is left out.
            samples.push_back(drawn - m_answered);
            settle(200ms);
            escape();
            // The task is waited for only after Escape has asked the sheet to close, so no search
            // is still pending when the next round begins.
            runTask(std::move(shown), 5s);
            sheetsClosed();
            settle(100ms);
        }
        return figures(samples);
    }

    void shot(const QString& path) {
        // Gives opening animations time to end, so the picture shows the sheet at rest.
        settle(600ms);
        m_window.grabWindow().save(path);
        std::printf("saved %s\n", qPrintable(path));
    }

    player_test::FakeOpenSubtitles& service() { return m_service; }
    testing_support::FakeCredentialStore& keychain() { return m_keychain; }

private:
    // Declaration order matters from here on. The folder comes before the preferences stored in
    // it, and so is removed after they are closed; the root item comes last and is destroyed
    // before the window, engine and player.
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_preferences =
        Preferences::open(m_dir.filePath(QStringLiteral("preferences.sqlite3")));
    player_test::FakeOpenSubtitles m_service;
    testing_support::FakeCredentialStore m_keychain;
    QElapsedTimer m_clock;
    double m_answered = 0;
    PlaybackAudioHandler m_handler;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_root;
};

// The steps build on each other: each picture starts from the state the one before it left, with
// its sheets closed. The Bench must have opened its file.
void takeShots(Bench& bench, const QString& folder) {
    QDir().mkpath(folder);
    // An active subtitle, drawn in the user's style, under the sheet with its style rows.
    PlayerScreenState* state = bench.state();
    state->trackSheets().applySubtitleChoice(QStringLiteral("1"));
    // Seeking and then pausing holds the film at one position, so the picture behind the sheets
    // does not move on between shots.
    runTask(bench.player().seek(1500ms));
    runTask(bench.player().pause());
    state->showControlsBriefly();
    bench.settle(300ms);
    bench.click(bench.find("subtitlesButton"));
    bench.shot(QDir(folder).filePath(QStringLiteral("player-subtitle-sheet.png")));
    bench.escape();
    bench.sheetsClosed();

    state->controls()->openAudioTrackSheet();
    bench.shot(QDir(folder).filePath(QStringLiteral("player-audio-sheet.png")));
    bench.escape();
    bench.sheetsClosed();

    // Turns the subtitle chosen above off again, so none is drawn behind the search sheet.
    state->trackSheets().applySubtitleChoice(QStringLiteral("no"));
    auto search = showSubtitleSearch(QStringLiteral("The Movie 2019"));
    bench.shot(QDir(folder).filePath(QStringLiteral("player-subtitle-search.png")));
    bench.escape();
    runTask(std::move(search), 5s);
    bench.sheetsClosed();

    // Without its secret the key store makes the next search take the no-key path. Nothing puts
    // the key back, so this picture has to stay last.
    bench.keychain().secrets.clear();
    auto noKey = showSubtitleSearch(QStringLiteral("The Movie 2019"));
    // The sheet needs time to enter the scene, because the language button is looked up by name
    // and clicked without a null check.
    bench.settle(500ms);
    // With the language list open: its names are in their own scripts.
    bench.click(bench.find("subtitleLanguage"));
    bench.shot(QDir(folder).filePath(QStringLiteral("player-subtitle-no-key.png")));
    // Escape is sent twice, first for the open language list and then for the sheet under it, with
    // a pause so that the list can go first.
    bench.escape();
    bench.settle(200ms);
    bench.escape();
    runTask(std::move(noKey), 5s);
    bench.sheetsClosed();
}

} // namespace

int main(int argc, char** argv) {
    // Has to be chosen before the first window is created, and OpenGL is what mpv's render API
    // draws with here.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // Frames are rendered and swapped on the UI thread, where the measures read the scene.
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    // Must come after the application object, which sets the locale from the environment on Unix;
    // libmpv refuses to start unless numbers use the C locale.
    std::setlocale(LC_NUMERIC, "C");
    qputenv("VEXALUNE_MPV_AO", "null");
    QString shots;
    // Stops one short of the end because the flag needs a value: a trailing --shots without a
    // folder is ignored, and the last of several wins.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--shots") {
            shots = QString::fromLocal8Bit(argv[i + 1]);
        }
    }

    const QString file = testing_support::PlayerMediaFixtures::instance().multiTrackMkv();
    if (file.isEmpty()) {
        return 1;
    }
    // Built after the application object, which a window needs, and so destroyed before it.
    Bench bench;
    if (!bench.open(file)) {
        std::fprintf(stderr, "the player screen did not open the file\n");
        return 1;
    }
    if (!shots.isEmpty()) {
        takeShots(bench, shots);
        return 0;
    }
    // Paused, so the film's own new frames do not add to the work being timed.
    runTask(bench.player().pause());
    const Figures sheet = bench.sheetOpening();
    const Figures search = bench.searchResults();
    std::printf("subtitle sheets over libmpv, %d runs each, milliseconds\n", runs);
    std::printf("%-40s %8s %8s\n", "measure", "p50", "p95");
    std::printf("%-40s %8.1f %8.1f\n", "subtitles button to the sheet's frame", sheet.p50,
                sheet.p95);
    std::printf("%-40s %8.1f %8.1f\n", "search answer to the hits' frame", search.p50, search.p95);
    // The goals are printed for the reader to compare; the exit code does not depend on them.
    std::printf("goals: the sheet within 100 ms (p95); the hits within 200 ms of the answer "
                "(p95)\n");
    return 0;
}
