#pragma once

// The set-up of the library's view tests, under the software renderer: the program's own
// environment over the real DesktopMedia scanning ffmpeg-made clips (Videos/Alpha/a_clip.mp4,
// Videos/Alpha/b_clip.mkv, Videos/Beta/c_clip.mp4), the host's side of the desktop channel in
// process (FFmpeg probe, the freedesktop trash in a temporary data folder), temporary
// preferences, and helpers that find, click and type as a user does.

#include "app/library/actions/file_ops_service.h"
#include "app/library/home/library_screen_state.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/library/stores/recent_store.h"
#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/look/snackbars.h"
#include "app/shell/navigator.h"

#include "host/desktop_channel_host.h"
#include "host/platform/system_shell_services.h"

#include "engine/local_messenger_pair.h"

#include "support/fake_window_control.h"
#include "support/find_item.h"
#include "support/media_fixtures.h"
#include "support/placed_copy.h"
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

#include <gtest/gtest.h>

#include <memory>

namespace library_views {

using namespace std::chrono_literals;
using testing_support::runTask;
using testing_support::waitUntil;

struct Originals {
    QTemporaryDir folder;
    QString first;
    QString second;
    QString third;
};

// Every visible text of the tree.
inline void collectTexts(QQuickItem* item, QStringList& texts) {
    if (!item || !item->isVisible()) {
        return;
    }
    if (item->inherits("QQuickText")) {
        texts << item->property("text").toString();
    }
    for (QQuickItem* child : item->childItems()) {
        collectTexts(child, texts);
    }
}

// The first visible item of the class whose property has the value.
inline QQuickItem* findWith(QQuickItem* item, const char* className, const char* property,
                            const QVariant& value, const QRectF& inside) {
    if (!item || !item->isVisible()) {
        return nullptr;
    }
    if (item->inherits(className) && item->property(property) == value) {
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (inside.contains(area.center())) {
            return item;
        }
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findWith(child, className, property, value, inside)) {
            return found;
        }
    }
    return nullptr;
}

class LibraryViews : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing_support::useSoftwareSceneGraph();
        originals_ = std::make_unique<Originals>();
        testing_support::MediaFixtures make(originals_->folder.path());
        originals_->first = make.videoClip(QStringLiteral("1.mp4"), QSize(64, 36), 1.5);
        originals_->second = make.videoClip(QStringLiteral("2.mkv"), QSize(48, 28), 2.5);
        originals_->third = make.videoClip(QStringLiteral("3.mp4"), QSize(32, 18), 3.5);
    }
    static void TearDownTestSuite() { originals_.reset(); }

    void SetUp() override {
        ASSERT_FALSE(originals_->third.isEmpty()) << "ffmpeg could not make the fixtures";
        // No update offer waits its four seconds past the end of a test; the desktop road is
        // chosen below all the same.
        qputenv("UI_TEST", "1");
        previousDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(at(QStringLiteral("share"))));
        QStandardPaths::setTestModeEnabled(false);
        DesktopMedia::resetForTesting();
        DesktopMedia::setActiveForTesting(true);
        DesktopMedia::setCacheFolderForTesting(at(QStringLiteral("cache")));
        ASSERT_TRUE(
            prefs_->setStringList(DesktopMediaKeys::kVideoFolders, {at(QStringLiteral("Videos"))}));
        ASSERT_TRUE(prefs_->setStringList(DesktopMediaKeys::kMusicFolders, {}));
        // Videos/Alpha/a_clip.mp4 (newest), Videos/Alpha/b_clip.mkv, Videos/Beta/c_clip.mp4.
        a_ = place(originals_->first, QStringLiteral("Videos/Alpha/a_clip.mp4"), 1700000000);
        b_ = place(originals_->second, QStringLiteral("Videos/Alpha/b_clip.mkv"), 1650000000);
        c_ = place(originals_->third, QStringLiteral("Videos/Beta/c_clip.mp4"), 1600000000);
        HiddenFoldersStore::setKeyDerivationForTesting([](QString salt, QString pin) {
            return [](QString s, QString p) -> QCoro::Task<QString> {
                co_return HiddenFoldersStore::pbkdf2(s, p, 1);
            }(std::move(salt), std::move(pin));
        });
    }

    void TearDown() override {
        // What this test's host answered about the file operations does not carry to the next.
        FileOpsService::setOfferedForTesting(false);
        testing_support::endView(view_, std::chrono::milliseconds(200));
        Snackbars::instance().dismiss();
        Snackbars::instance().expire();
        ThumbnailCache::resetForTesting();
        DesktopMedia::resetForTesting();
        host_.reset();
        shell_.reset();
        // A call still waiting for the host (a reveal whose answer had not come back) gets its
        // NoReply from the event loop once the pair is gone, so no caller outlives the test.
        pair_.reset();
        QCoreApplication::processEvents();
        HiddenFoldersStore::setKeyDerivationForTesting({});
        QStandardPaths::setTestModeEnabled(true);
        qputenv("XDG_DATA_HOME", previousDataHome_);
        qunsetenv("UI_TEST");
    }

    QString at(const QString& relative) const { return root_.filePath(relative); }

    QString place(const QString& original, const QString& relative, qint64 modifiedSeconds) {
        return testing_support::placeCopy(original, at(relative), modifiedSeconds);
    }

    // Starts the desktop channel's host side with the shell, then shows the home screen and
    // waits for its first load (of that many videos).
    void show(std::shared_ptr<ShellServices> shell = std::make_shared<SystemShellServices>(),
              int videos = 3) {
        shell_ = std::move(shell);
        host_ = std::make_unique<DesktopChannelHost>(pair_->host(), shell_, window_);
        DesktopMedia::init({}, pair_->app());
        LibraryScreenState::setDefaultEnvironmentForTesting(nullptr);
        view_ = std::make_unique<QQuickView>();
        view_->engine()->addImportPath(QStringLiteral("qrc:/"));
        testing_support::collectWarnings(view_->engine(), warnings_);
        view_->setSource(QUrl(QStringLiteral("qrc:/library_views/LibraryView.qml")));
        ASSERT_TRUE(view_->rootObject()) << view_->errors().value(0).toString().toStdString();
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
        // Shortcuts (Escape) need the window active; without a window manager nobody makes it so.
        view_->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view_.get()));
        home_ = view_->rootObject()->findChild<LibraryScreenState*>();
        ASSERT_TRUE(home_);
        ASSERT_TRUE(
            waitUntil([&] { return home_->loaded() && home_->videoCount() == videos; }, 20s));
    }

    QQuickItem* content() const { return view_->contentItem(); }
    QRectF window() const { return QRectF(0, 0, view_->width(), view_->height()); }

    QQuickItem* item(const QString& name) { return testing_support::findItem(content(), name); }
    // The tile of the video on screen.
    QQuickItem* findTile(QQuickItem* from, const QString& title) {
        if (!from || !from->isVisible()) {
            return nullptr;
        }
        if (from->property("heroTag").isValid() && from->property("title") == title) {
            const QRectF area = from->mapRectToScene(QRectF(0, 0, from->width(), from->height()));
            if (window().contains(area.center())) {
                return from;
            }
        }
        for (QQuickItem* child : from->childItems()) {
            if (QQuickItem* found = findTile(child, title)) {
                return found;
            }
        }
        return nullptr;
    }
    // A visible control of the class (e.g. "QQuickMenuItem") showing the text.
    QQuickItem* control(const char* className, const QString& text) {
        return findWith(content(), className, "text", text, window());
    }

    void type(const QString& text) {
        for (const QChar c : text) {
            QTest::keyClick(view_.get(), c.toLatin1());
        }
    }

    QStringList texts() {
        QStringList all;
        collectTexts(content(), all);
        return all;
    }
    bool shows(const QString& text) { return texts().contains(text); }

    void click(QQuickItem* target, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_TRUE(target);
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(view_.get(), button, {}, centre.toPoint());
    }
    // Waits for the named item to show, then clicks it.
    void clickWhenShown(const QString& name, Qt::MouseButton button = Qt::LeftButton) {
        QQuickItem* found = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            found = item(name);
            return found && found->isVisible() && found->isEnabled();
        })) << name.toStdString();
        // Rows and columns place their children at the next polish: until a frame has been
        // drawn after the item showed, it may still sit under a sibling (the snackbar's action
        // under its close button), so the click waits for such a frame (two, as one may have
        // been on its way already).
        ASSERT_TRUE(testing_support::drawFrames(*view_, 2)) << "no frame was drawn";
        click(found, button);
    }
    void clickTile(const QString& title, Qt::MouseButton button = Qt::LeftButton) {
        QQuickItem* found = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (found = findTile(content(), title)) != nullptr; }))
            << title.toStdString();
        click(found, button);
    }
    void clickText(const QString& text) {
        QQuickItem* found = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (found = control("QQuickText", text)) != nullptr; }))
            << text.toStdString();
        click(found);
    }
    // Shows the tab of section 0 by its label and waits until its page has moved into view.
    void openTab(const QString& label, int index) {
        ASSERT_NO_FATAL_FAILURE(clickText(label));
        ASSERT_TRUE(waitUntil([&] { return home_->videoTab() == index; }));
        QTest::qWait(500);
    }
    void clickMenuEntry(const QString& text) {
        QQuickItem* found = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            found = control("QQuickMenuItem", text);
            return found != nullptr;
        })) << text.toStdString();
        // The menu's opening transition ends first.
        QTest::qWait(250);
        click(found);
    }
    // The visible entries of the open selection menu, in order.
    QStringList menuEntries() {
        QStringList entries;
        for (const QVariant& control : home_->selectionBar()->controlsForQml()) {
            const QVariantMap map = control.toMap();
            if (map.value(QStringLiteral("inMenu")).toBool() &&
                this->control("QQuickMenuItem", map.value(QStringLiteral("text")).toString())) {
                entries << map.value(QStringLiteral("text")).toString();
            }
        }
        return entries;
    }

    QStringList idsShown(const VideoListModel& model) {
        QStringList ids;
        for (const MediaAssetPtr& video : model.videos()) {
            ids << video->id;
        }
        return ids;
    }

    // Each video is a favourite, recent and in the playlist "All".
    void rememberEverywhere(const QStringList& ids) {
        runTask(FavoritesStore::addAll(ids));
        for (const QString& id : ids) {
            runTask(RecentStore::recordOpened(id, QFileInfo(id).fileName()));
        }
        playlist_ = runTask(PlaylistStore::videos().create(QStringLiteral("All"))).id;
        runTask(PlaylistStore::videos().addVideos(playlist_, ids));
    }
    QStringList rememberedIn(const QString& id) const {
        QStringList stores;
        if (FavoritesStore::all().contains(id)) {
            stores << QStringLiteral("favourites");
        }
        for (const RecentEntry& entry : RecentStore::all()) {
            if (entry.assetId == id) {
                stores << QStringLiteral("recents");
            }
        }
        if (PlaylistStore::videos().byId(playlist_)->items.contains(id)) {
            stores << QStringLiteral("playlists");
        }
        return stores;
    }

    static inline std::unique_ptr<Originals> originals_;
    QTemporaryDir root_;
    QByteArray previousDataHome_;
    testing_support::TemporaryPreferences prefs_;
    std::unique_ptr<engine::LocalMessengerPair> pair_ =
        std::make_unique<engine::LocalMessengerPair>();
    testing_support::FakeWindowControl window_;
    std::shared_ptr<ShellServices> shell_;
    std::unique_ptr<DesktopChannelHost> host_;
    std::unique_ptr<QQuickView> view_;
    LibraryScreenState* home_ = nullptr;
    QStringList warnings_;
    QString a_, b_, c_;
    QString playlist_;
};

} // namespace library_views
