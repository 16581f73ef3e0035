/*
 * Puts a player screen on fakes: SetUp() places a fake player inside the playback handler, the
 * item helpers register media with that player and return matching play items, and services()
 * supplies callbacks that record requests and give preset answers. make() and open() join these
 * into a screen. Fake time moves through advance(), and queued coroutines run when settle() turns
 * the event loop. Optional gates hold a callback midway until the test completes them.
 */
#include "tests/app/player/player_screen_fixture.h"

#include "app/player/player_prefs.h"

#include <QCoreApplication>
#include <QUrl>

namespace player_test {

QCoro::Task<std::optional<QString>> TestAsset::file() const {
    const std::optional<QString> result = path;
    if (gate) {
        const PlayerReply<void> waiting = *gate;
        co_await waiting;
    }
    co_return result;
}

QCoro::Task<std::optional<QString>> TestAsset::mediaUrl() const {
    co_return std::nullopt;
}

void PlayerScreenTest::SetUp() {
    PlayerPrefs::reset();
    auto player = std::make_unique<FakeMediaPlayer>(&clock);
    // The next line hands ownership to the handler, so the plain pointer is taken first; it stays
    // valid as long as the handler lives.
    fake = player.get();
    handler = std::make_unique<PlaybackAudioHandler>(std::move(player), clock.source());
}

// The screen goes first, so the work released by the gates finds it closed. The held sidecar and
// sheet coroutines then finish in settle(), while the members they use still exist.
void PlayerScreenTest::TearDown() {
    closeScreen();
    if (sidecarGate) {
        sidecarGate->succeed();
    }
    if (sheetGate) {
        sheetGate->succeed();
    }
    settle();
    PlayerPrefs::reset();
}

void PlayerScreenTest::closeScreen() {
    screen.reset();
    settle();
}

// The path serves as id, asset path and fake media key, so a test can compare an opened location
// with item.id(). The asset's duration is cut to whole seconds (3500 ms gives 3), while the fake
// media keeps the full value.
PlayItem PlayerScreenTest::video(const QString& path, std::chrono::milliseconds duration,
                                 std::shared_ptr<TestAsset>* asset) {
    auto made = std::make_shared<TestAsset>();
    made->id = path;
    made->title = path.section(QLatin1Char('/'), -1);
    made->kind = MediaKind::Video;
    made->durationSeconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    made->path = path;
    if (asset != nullptr) {
        *asset = made;
    }
    fake->addMedia(path, FakeMedia{.duration = duration});
    return PlayItem::asset(made);
}

PlayItem PlayerScreenTest::song(const QString& path, std::chrono::milliseconds duration) {
    auto made = std::make_shared<TestAsset>();
    made->id = path;
    made->title = path.section(QLatin1Char('/'), -1);
    made->kind = MediaKind::Audio;
    made->durationSeconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    made->path = path;
    fake->addMedia(path, FakeMedia{.duration = duration, .width = 0, .height = 0});
    return PlayItem::asset(made);
}

PlayItem PlayerScreenTest::stream(const QString& url, std::chrono::milliseconds duration) {
    fake->addMedia(url, FakeMedia{.duration = duration});
    return PlayItem::network(QUrl(url));
}

// The media is registered under the plain path while the item carries the file: address, so the
// item's id is not the path.
PlayItem PlayerScreenTest::openedFile(const QString& path, std::chrono::milliseconds duration) {
    fake->addMedia(path, FakeMedia{.duration = duration});
    return PlayItem::network(QUrl::fromLocalFile(path));
}

// Most callbacks capture the fixture, so a screen built on them must not outlive it.
PlayerScreenServices PlayerScreenTest::services() {
    PlayerScreenServices s;
    s.desktop = true;
    s.setFullscreen = [this](bool on) -> QCoro::Task<void> {
        fullscreenRequests.append(on);
        co_return;
    };
    s.heroPicture = [](const MediaAsset&) -> std::optional<QByteArray> {
        return QByteArray("hero");
    };
    s.sidecarSubtitles = [this](QString video) -> QCoro::Task<QStringList> {
        sidecarsAskedFor.append(video);
        // The list is read before the wait; foundSubtitle and sheetAnswers are read after theirs,
        // so those two can still be set while the request is open.
        const QStringList files = sidecarFiles;
        if (sidecarGate) {
            const PlayerReply<void> waiting = *sidecarGate;
            co_await waiting;
        }
        co_return files;
    };
    s.fileExists = [](QString) -> QCoro::Task<bool> { co_return true; };
    s.pickFile = [this](std::optional<QString> folder) -> QCoro::Task<std::optional<QString>> {
        ++picks;
        pickerFolders.append(folder);
        // A copy: GCC 12 moves a member named in co_return.
        const std::optional<QString> answer = pickedFile;
        co_return answer;
    };
    s.findSubtitles = [this](QString query) -> QCoro::Task<std::optional<QString>> {
        searchQueries.append(query);
        if (searchGate) {
            const PlayerReply<void> waiting = *searchGate;
            co_await waiting;
        }
        const std::optional<QString> answer = foundSubtitle;
        co_return answer;
    };
    s.setScreenBrightness = [this](double value) { brightnessSets.append(value); };
    s.resetScreenBrightness = [this] { ++brightnessResets; };
    s.watchSystemVolume = [this](std::function<void(double)> listener) {
        volumeListener = std::move(listener);
        return std::function<void()>([this] {
            ++volumeStops;
            volumeListener = nullptr;
        });
    };
    s.setSystemVolume = [this](double value) { volumeSets.append(value); };
    s.openExternally = [this](PlayItem item) -> QCoro::Task<bool> {
        openedExternally.append(item);
        co_return openExternallyAnswer;
    };
    s.showSheet = [this](QUrl content, QVariantMap properties,
                         GlassSheetOptions options) -> QCoro::Task<QVariant> {
        sheetsShown.append(content.fileName());
        sheetProperties.append(properties);
        sheetOptions.append(options);
        if (sheetGate) {
            const PlayerReply<void> waiting = *sheetGate;
            co_await waiting;
        }
        co_return sheetAnswers.isEmpty() ? QVariant() : sheetAnswers.takeFirst();
    };
    s.doubleTapInterval = kDoubleTapInterval;
    s.timers = &timers;
    return s;
}

// When a screen already exists, the new one is built before the old one is destroyed. The values
// go in before start(), since inputs are taken until the screen opens.
PlayerScreenState& PlayerScreenTest::make(QList<PlayItem> items, int start, bool shuffle) {
    screen = std::make_unique<PlayerScreenState>(*handler, services());
    screen->setItems(std::move(items));
    screen->setStartIndex(start);
    screen->setShuffle(shuffle);
    return *screen;
}

PlayerScreenState& PlayerScreenTest::open(QList<PlayItem> items, int start, bool shuffle) {
    make(std::move(items), start, shuffle);
    screen->start();
    settle();
    return *screen;
}

// One turn can queue work for the next, as a load does when it resumes and reaches another wait,
// hence the many rounds. The fake clock stands still meanwhile.
void PlayerScreenTest::settle(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Small steps let timers and coroutines react in between: 250 ms with a slice of 100 ms goes 100,
// 100, 50. The slice must be above zero, or the loop does not end.
void PlayerScreenTest::advance(std::chrono::milliseconds by, std::chrono::milliseconds slice) {
    while (by > 0ms) {
        const std::chrono::milliseconds step = std::min(by, slice);
        clock.advance(step);
        settle(4);
        by -= step;
    }
    settle();
}

int PlayerScreenTest::calls(const QString& name) const {
    return static_cast<int>(fake->calls().count(name));
}

} // namespace player_test
