#pragma once

// The music screens' fixture: the real music library (installed as the instance) over the real
// desktop scan of ffmpeg-made tagged MP3s, asked through the real host side of the desktop
// channel, with a controller that records what it is handed, temporary preferences and a
// hostless navigator. The songs are made once per suite.
//
//   Leaves/01.mp3  First  / Ann / Leaves / track 1
//   Leaves/02.mp3  Second / Ann / Leaves / track 2
//   Leaves/03.mp3  Third  / Ann / Leaves / track 3
//   Guests/duo.mp3 Duet   / Bob / Guests
//   Misc/lone.mp3  Lone   / Ann / (no album)
//   untagged.mp3   (no tags)

#include "app/library/scan/desktop_media.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/look/snackbars.h"
#include "app/music/music_library.h"
#include "app/music/music_resume_store.h"
#include "app/music/music_tab_state.h"
#include "app/shell/navigator.h"

#include "host/desktop_channel_host.h"
#include "host/platform/system_shell_services.h"

#include "engine/local_messenger_pair.h"

#include "app/music/music_controller.h"

#include "support/fake_window_control.h"
#include "support/find_item.h"
#include "support/media_fixtures.h"
#include "support/qml_view_helpers.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"
#include "support/temporary_preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace music_test {

// A controller that records what the library and the screens hand it, installed as the
// instance while it lives.
class ScreensController final : public MusicController {
public:
    struct Start {
        QStringList ids;
        int index = 0;
        bool shuffle = false;
    };

    ScreensController() { MusicController::setInstanceForTesting(this); }
    ~ScreensController() override { MusicController::setInstanceForTesting(nullptr); }

    void start(QList<PlayItem> items, int index, MusicStartOptions options) override {
        Start started{{}, index, options.shuffle};
        for (const PlayItem& item : items) {
            started.ids.append(item.id());
        }
        starts.append(started);
    }
    void updateInfo(LibraryService::AudioInfoMap) override {}
    void applyReplayGain() override {}
    void removeSongs(QSet<QString> ids) override { removed.append(std::move(ids)); }
    QCoro::Task<void> restore(QHash<QString, MediaAssetPtr>) override { co_return; }

    QList<Start> starts;
    QList<QSet<QString>> removed;
};

class MusicScreensTest : public ::testing::Test {
protected:
    struct Made {
        QString place;
        QStringList tags;
    };

    static const QList<Made>& made() {
        using namespace Qt::Literals::StringLiterals;
        static const QList<Made> songs{
            {u"Leaves/01.mp3"_s,
             {u"title=First"_s, u"artist=Ann"_s, u"album=Leaves"_s, u"track=1"_s}},
            {u"Leaves/02.mp3"_s,
             {u"title=Second"_s, u"artist=Ann"_s, u"album=Leaves"_s, u"track=2"_s}},
            {u"Leaves/03.mp3"_s,
             {u"title=Third"_s, u"artist=Ann"_s, u"album=Leaves"_s, u"track=3"_s}},
            {u"Guests/duo.mp3"_s, {u"title=Duet"_s, u"artist=Bob"_s, u"album=Guests"_s}},
            {u"Misc/lone.mp3"_s, {u"title=Lone"_s, u"artist=Ann"_s}},
            {u"untagged.mp3"_s, {}},
        };
        return songs;
    }

    static void SetUpTestSuite() {
        using namespace Qt::Literals::StringLiterals;
        originals_ = std::make_unique<QTemporaryDir>();
        testing_support::MediaFixtures make(originals_->path());
        const QString source = make.silentMp3(u"source.mp3"_s, 31);
        QList<testing_support::MediaFixtures::TaggedCopy> copies;
        for (const Made& song : made()) {
            copies.append({song.place, song.tags});
        }
        if (source.isEmpty() || make.taggedCopies(source, copies).isEmpty()) {
            originals_.reset();
        }
    }
    static void TearDownTestSuite() { originals_.reset(); }

    void SetUp() override {
        using namespace Qt::Literals::StringLiterals;
        ASSERT_TRUE(originals_) << "ffmpeg could not make the songs";
        ASSERT_TRUE(root_.isValid());
        MusicLibrary::setInstanceForTesting(&library_);
        Navigator::instance().setHostless(true);
        DesktopMedia::resetForTesting();
        DesktopMedia::setActiveForTesting(true);
        DesktopMedia::setCacheFolderForTesting(at(u"cache"_s));
        DesktopMedia::setClockForTesting([this] { return now_ += 60000; });
        host_ = std::make_unique<DesktopChannelHost>(
            pair_.host(), std::make_shared<SystemShellServices>(), window_);
        DesktopMedia::init({}, pair_.app());
        ASSERT_TRUE(prefs_->setStringList(DesktopMediaKeys::kMusicFolders, {music()}));
        ASSERT_TRUE(prefs_->setStringList(DesktopMediaKeys::kVideoFolders, {}));
        MusicResumeStore::resetForTesting();
        qint64 modified = 1'600'000'000;
        for (const Made& song : made()) {
            place(song.place, modified += 1000);
        }
    }

    void TearDown() override {
        MusicResumeStore::resetForTesting();
        DesktopMedia::resetForTesting();
        host_.reset();
        MusicLibrary::setInstanceForTesting(nullptr);
    }

    QString at(const QString& relative) const { return root_.filePath(relative); }
    QString music() const { return at(QStringLiteral("Music")); }
    QString song(const QString& place) const { return QDir(music()).filePath(place); }

    void place(const QString& relative, qint64 modifiedSeconds) {
        const QString path = song(relative);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(QFile::copy(QDir(originals_->path()).filePath(relative), path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(modifiedSeconds),
                                     QFile::FileModificationTime));
    }

    void load() {
        using namespace std::chrono_literals;
        testing_support::runTask(library_.load(), 60s);
    }

    // The titles of the songs, as the library names them.
    QStringList titles(const QList<MediaAssetPtr>& songs) const {
        QStringList out;
        for (const MediaAssetPtr& asset : songs) {
            out.append(library_.titleOf(*asset).value_or(QStringLiteral("?")));
        }
        return out;
    }

    static inline std::unique_ptr<QTemporaryDir> originals_;
    QTemporaryDir root_;
    testing_support::TemporaryPreferences prefs_;
    engine::LocalMessengerPair pair_;
    testing_support::FakeWindowControl window_;
    std::unique_ptr<DesktopChannelHost> host_;
    qint64 now_ = 0;
    ScreensController controller_;
    MusicLibrary library_;
};

// The same, with the music section's real QML shown in a window (software drawn, the data
// folder under the temporary root so the freedesktop trash stays inside it), and the clicks,
// frames and pictures the view tests share.
class MusicShownTest : public MusicScreensTest {
protected:
    static void SetUpTestSuite() {
        testing_support::useSoftwareSceneGraph();
        MusicScreensTest::SetUpTestSuite();
    }

    void SetUp() override {
        previousDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(at(QStringLiteral("share"))));
        QStandardPaths::setTestModeEnabled(false);
        MusicScreensTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Navigator::instance().setHostless(false);
    }

    void TearDown() override {
        closeView();
        Snackbars::instance().dismiss();
        Snackbars::instance().expire();
        MusicScreensTest::TearDown();
        QStandardPaths::setTestModeEnabled(true);
        qputenv("XDG_DATA_HOME", previousDataHome_);
    }

    // Shows that QML music section and waits for its first load (of that many songs).
    void showView(const QString& source, int songs,
                  QQuickView::ResizeMode mode = QQuickView::SizeViewToRootObject) {
        using namespace std::chrono_literals;
        ASSERT_NO_FATAL_FAILURE(testing_support::showQml(view_, source, warnings_, mode));
        view_->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view_.get()));
        tab_ = view_->rootObject()->findChild<MusicTabState*>();
        ASSERT_TRUE(tab_);
        ASSERT_TRUE(testing_support::waitUntil(
            [&] { return !tab_->loading() && tab_->songs()->count() == songs; }, 30s));
        settle();
    }

    // Lets the QML finish what it is doing before the view goes.
    void closeView() {
        if (view_) {
            QTest::qWait(100);
            view_->setSource(QUrl());
            QTest::qWait(50);
        }
        view_.reset();
    }

    QQuickItem* content() const { return view_->contentItem(); }
    QQuickItem* item(const QString& name) { return testing_support::findItem(content(), name); }
    QQuickItem* topPage() {
        QQuickItem* stack = item(QStringLiteral("navigator"));
        return stack ? qvariant_cast<QQuickItem*>(stack->property("currentItem")) : nullptr;
    }
    // The topmost page's item of that name.
    QQuickItem* onPage(const QString& name) { return testing_support::findItem(topPage(), name); }
    template <class State> State* pageState() {
        QQuickItem* top = topPage();
        return top ? top->findChild<State*>() : nullptr;
    }

    // Frames drawn, so rows and columns have placed their children.
    void settle(int frames = 2) {
        ASSERT_TRUE(testing_support::drawFrames(*view_, frames)) << "no frame was drawn";
    }
    QPointF centre(QQuickItem* target) {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    }
    void click(QQuickItem* target) {
        ASSERT_TRUE(target);
        QTest::mouseClick(view_.get(), Qt::LeftButton, {}, centre(target).toPoint());
    }
    // Waits for the item to be there, visible and enabled, then clicks it.
    void clickWhenShown(const std::function<QQuickItem*()>& find, const QString& what) {
        QQuickItem* found = nullptr;
        ASSERT_TRUE(testing_support::waitUntil([&] {
            found = find();
            return found && found->isVisible() && found->isEnabled();
        })) << what.toStdString();
        ASSERT_NO_FATAL_FAILURE(settle());
        click(found);
    }

    // Presses, moves in steps and releases, as a finger's drag.
    void drag(QPointF from, QPointF to, int steps = 12) {
        QTest::mousePress(view_.get(), Qt::LeftButton, {}, from.toPoint());
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(view_.get(), (from + (to - from) * (double(i) / steps)).toPoint(), 16);
        }
        QTest::qWait(50);
        QTest::mouseRelease(view_.get(), Qt::LeftButton, {}, to.toPoint());
        QTest::qWait(100);
    }

    // With MUSIC_SHOTS set to a folder, saves the window there as that picture.
    void snap(const QString& name, int waitMs = 300) {
        const QString folder = qEnvironmentVariable("MUSIC_SHOTS");
        if (folder.isEmpty()) {
            return;
        }
        settle();
        QTest::qWait(waitMs);
        view_->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    QByteArray previousDataHome_;
    std::unique_ptr<QQuickView> view_;
    MusicTabState* tab_ = nullptr;
    QStringList warnings_;
};

} // namespace music_test
