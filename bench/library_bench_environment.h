/*
 * Feeds the home screen from memory, so that its own work is what takes the time. BenchEnvironment
 * builds all videos, folders, favourites and recents in its constructor; later queries hand out
 * copies of them, and user actions such as deleting or playing do nothing. FrameTicks turns the
 * window's presented frames into signals, on which both the wait for a condition and the scroll
 * measurement rely, so it has to outlive them. The waits are coroutines and need a running event
 * loop.
 */
#pragma once

// What the library's view benchmarks share: assets and folders that answer at once, a picture
// source that answers after 20 ms (as the host's thumbnail workers do), a home-screen environment
// over a generated library of `count` videos in folders of 25, and the frame helpers (the first
// presented frame where a condition holds, percentiles, the view of a model that shows rows).
// UI thread.

#include "app/library/actions/selection_actions.h"
#include "app/library/actions/video_actions.h"
#include "app/library/home/library_screen_environment.h"
#include "app/library/library_sort_order_label.h"
#include "app/library/thumbnails/thumbnail_source.h"
#include "app/models/media_folder.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPropertyAnimation>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace library_bench {

class BenchAsset final : public MediaAsset {
public:
    // The id doubles as the path. It is made up by BenchEnvironment, and nothing here opens it.
    QCoro::Task<std::optional<QString>> file() const override { co_return id; }
    QCoro::Task<std::optional<QString>> mediaUrl() const override { co_return std::nullopt; }
};

// A few distinct pictures, made once, handed out after a host-like delay.
class BenchThumbnails final : public ThumbnailSource {
public:
    BenchThumbnails() {
        // Hues step by 30 degrees, so the twelve pictures differ; the modulo keeps the second
        // colour in range, as for i = 11, where 330 + 50 wraps to 20.
        for (int i = 0; i < 12; ++i) {
            QImage image(400, 225, QImage::Format_RGB32);
            QPainter painter(&image);
            QLinearGradient gradient(0, 0, 400, 225);
            gradient.setColorAt(0, QColor::fromHsv((i * 30) % 360, 160, 200));
            gradient.setColorAt(1, QColor::fromHsv((i * 30 + 50) % 360, 200, 90));
            painter.fillRect(image.rect(), gradient);
            painter.end();
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // Stored encoded, so whoever asks for a picture still has to decode it, and that cost
            // stays in the measurement.
            image.save(&buffer, "JPEG", 80);
            m_pictures.push_back(bytes);
        }
    }

    // The picture is picked by the id's hash, so a video gets the same one on every request. The
    // counter goes up before the delay and therefore includes requests that are still waiting.
    QCoro::Task<std::optional<QByteArray>> thumbnail(MediaAssetPtr asset) override {
        ++requests;
        // Each request has its own timer, kept in its coroutine frame, so requests made together
        // all finish after about 20 ms instead of queueing behind one another.
        QTimer delay;
        delay.setSingleShot(true);
        delay.start(20);
        co_await delay;
        // A copy: QCoro moves a returned lvalue out of the vector.
        co_return QByteArray(
            m_pictures[static_cast<std::size_t>(qHash(asset->id)) % m_pictures.size()]);
    }

    int requests = 0;

private:
    std::vector<QByteArray> m_pictures;
};

// A folder of the scan: its videos, answered at once.
class BenchFolder final : public MediaFolder {
public:
    QList<MediaAssetPtr> items;
    QCoro::Task<qsizetype> assetCount() const override { co_return items.size(); }
    QCoro::Task<QList<MediaAssetPtr>> assets(qsizetype count) const override {
        // mid() stops at the end of the list, so a count above the folder's size returns
        // everything.
        co_return items.mid(0, count);
    }
};

// A library that answers at once.
class BenchEnvironment final : public LibraryScreenEnvironment {
public:
    static constexpr int kVideosPerFolder = 25;
    static constexpr int kFavoriteEvery = 10;

    // Everything follows from the index, so two libraries of the same size differ only in their
    // dates. A count of 60 gives folders of 25, 25 and 10 videos and six favourites (0, 10, 20,
    // 30, 40, 50).
    explicit BenchEnvironment(int count) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        std::shared_ptr<BenchFolder> folder;
        for (int i = 0; i < count; ++i) {
            auto asset = std::make_shared<BenchAsset>();
            asset->id =
                QStringLiteral("/videos/folder %1/clip %2.mkv").arg(i / kVideosPerFolder).arg(i);
            asset->title = QStringLiteral("Holiday clip %1 with a longer name.mkv").arg(i);
            asset->kind = MediaKind::Video;
            // Spreads the lengths over 30 to 5029 seconds: index 200 gives 30 + 7400 % 5000 =
            // 2430.
            asset->durationSeconds = 30 + (i * 37) % 5000;
            asset->width = 1920;
            asset->height = 1080;
            // Each video is ten minutes older than the one before, so the list is built newest
            // first.
            asset->createdSeconds = now - i * 600;
            asset->modifiedSeconds = asset->createdSeconds;
            // Sizes run from 50 to 1049 million bytes and repeat after 1000 videos. The LL keeps
            // the product out of int range limits.
            m_sizes.insert(asset->id, 50'000'000 + (i % 1000) * 1'000'000LL);
            m_videos.append(asset);
            // Index 0 always enters here, so the folder exists before the first append below. The
            // list shares the folder by pointer, so videos added afterwards show up in it too.
            if (i % kVideosPerFolder == 0) {
                folder = std::make_shared<BenchFolder>();
                folder->id = QStringLiteral("/videos/folder %1").arg(i / kVideosPerFolder);
                // Padded to four digits, so that sorting by text matches the numeric order up to
                // Folder 9999.
                folder->name =
                    QStringLiteral("Folder %1").arg(i / kVideosPerFolder, 4, 10, QLatin1Char('0'));
                m_folders.append(folder);
            }
            folder->items.append(asset);
            if (i % kFavoriteEvery == 0) {
                m_favorites.insert(asset->id);
            }
        }
        // Steps of 7 scatter the recents over several folders: with 100 videos they are 0, 7, 14
        // and so on up to 77. In a small library the modulo can pick a video twice, as with 14,
        // where only 0 and 7 occur. An empty library never reaches the modulo.
        for (int i = 0; i < 12 && i < count; ++i) {
            RecentEntry entry;
            entry.assetId = m_videos.at(i * 7 % count)->id;
            entry.pos = 60'000 + i * 1000;
            entry.dur = 600'000;
            m_recents.append(entry);
        }
    }

    QCoro::Task<bool> requestPermission() override { co_return true; }
    QCoro::Task<LibrarySortOrder> sortOrder() override { co_return LibrarySortOrder::dateNewest; }
    // The explicit copies here and in the queries below keep the members filled, for the reason
    // given in thumbnail(): a second query must find the same data.
    QCoro::Task<Sizes> videoSizes() override { co_return Sizes(m_sizes); }
    QCoro::Task<QList<MediaAssetPtr>> allVideos() override {
        co_return QList<MediaAssetPtr>(m_videos);
    }
    QCoro::Task<QList<MediaFolderPtr>> folders() override {
        co_return QList<MediaFolderPtr>(m_folders);
    }
    QCoro::Task<QList<RecentEntry>> recents() override { co_return QList<RecentEntry>(m_recents); }
    QCoro::Task<QSet<QString>> hiddenFolderIds() override { co_return QSet<QString>(); }
    QCoro::Task<QSet<QString>> favoriteIds() override { co_return QSet<QString>(m_favorites); }
    QCoro::Task<QList<Playlist>> playlists() override { co_return QList<Playlist>(); }
    QCoro::Task<QSet<QString>> hiddenAssetIds(QList<MediaFolderPtr>, QSet<QString>) override {
        co_return QSet<QString>();
    }
    QCoro::Task<QHash<QString, QString>> folderPaths(QList<MediaFolderPtr>) override {
        co_return QHash<QString, QString>();
    }
    QCoro::Task<QStringList> createdFolders() override { co_return QStringList(); }
    QCoro::Task<QList<MediaAssetPtr>> folderVideos(MediaFolderPtr folder) override {
        // The largest int as the count asks for the whole folder.
        co_return co_await folder->assets(std::numeric_limits<int>::max());
    }
    QStringList sortOrderLabels() override { return {}; }
    // The program's own sort, so the pages' first sort is part of what is measured.
    void sort(LibrarySortOrder order, QList<MediaAssetPtr>& videos, const Sizes& sizes) override {
        LibrarySortOrderLabel::sort(order, videos, sizes);
    }
    QCoro::Task<bool> listMode() override { co_return list; }
    QCoro::Task<int> gridColumns() override { co_return 0; }
    QCoro::Task<void> saveListMode(bool) override { co_return; }
    QCoro::Task<void> saveGridColumns(int) override { co_return; }
    QCoro::Task<void> saveSortOrder(LibrarySortOrder) override { co_return; }
    // The pickers and prompts answer at once without a choice, so no run waits for input.
    QCoro::Task<std::optional<LibrarySortOrder>> pickSortOrder(QObject*,
                                                               LibrarySortOrder) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<int>> pickGridColumns(QObject*, int) override {
        co_return std::nullopt;
    }
    QCoro::Task<bool> toggleFavorite(QString) override { co_return false; }
    QCoro::Task<bool> hasPin() override { co_return false; }
    QCoro::Task<void> hideFolder(QString) override { co_return; }
    QCoro::Task<void> removeCreatedFolder(QString) override { co_return; }
    QCoro::Task<void> createPlaylist(QString) override { co_return; }
    QCoro::Task<void> renamePlaylist(QString, QString) override { co_return; }
    QCoro::Task<void> deletePlaylist(QString) override { co_return; }
    QCoro::Task<bool> confirmHideFolder(QObject*, QString) override { co_return false; }
    QCoro::Task<bool> confirmDeletePlaylist(QObject*, QString) override { co_return false; }
    void showMessage(QObject*, QString) override {}
    void showLastingMessage(QString, QString, std::function<void()>) override {}
    QList<SelectionControl> selectionActions(QObject* context, bool enabled,
                                             SelectionCallbacks callbacks,
                                             MediaAssetPtr single) override {
        // The leading :: is needed: without it the name finds this method itself, which would call
        // itself without end.
        return ::selectionActions(context, enabled, std::move(callbacks), std::move(single));
    }
    QCoro::Task<QStringList> confirmAndDeleteVideos(QObject*, QStringList) override {
        co_return QStringList();
    }
    QCoro::Task<bool> addToPlaylist(QObject*, QStringList) override { co_return false; }
    QCoro::Task<bool> moveOrCopyVideos(QObject*, QStringList, bool) override { co_return false; }
    QCoro::Task<bool> renameVideo(QObject*, MediaAssetPtr) override { co_return false; }
    QCoro::Task<void> shareVideos(QList<MediaAssetPtr>) override { co_return; }
    QCoro::Task<void> showVideoInfo(QObject*, MediaAssetPtr) override { co_return; }
    QCoro::Task<std::optional<QString>> promptNewFolder(QObject*) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> promptPlaylistName(QObject*,
                                                           std::optional<QString>) override {
        co_return std::nullopt;
    }
    QDateTime now() override { return QDateTime::currentDateTime(); }
    // Returns without waiting, so pauses the screen asks for through the environment add nothing
    // to the measured times.
    QCoro::Task<void> delay(std::chrono::milliseconds) override { co_return; }
    bool desktopActive() override { return true; }
    bool uiTest() override { return true; }
    QCoro::Task<std::optional<PlayItem>> takeLaunchMedia() override { co_return std::nullopt; }
    // The callback is dropped and never called; the caller still gets a real object to own as its
    // subscription.
    std::unique_ptr<QObject> subscribeOpened(std::function<void(const PlayItem&)>) override {
        return std::make_unique<QObject>();
    }
    void recordStream(QString, std::optional<QString>) override {}
    void popToRoot() override {}
    bool homeIsTop() override { return true; }
    QCoro::Task<void> playItems(QObject*, QList<PlayItem>, int, PlayOptions) override { co_return; }
    QCoro::Task<void> playVideos(QObject*, QList<MediaAssetPtr>, int, PlayOptions) override {
        co_return;
    }
    QCoro::Task<void> openSettings() override { co_return; }
    QCoro::Task<void> openFolder(MediaFolderPtr) override { co_return; }
    QCoro::Task<void> openPlaylist(QString, QString, QList<MediaAssetPtr>) override { co_return; }
    QCoro::Task<void> openRecent(QList<MediaAssetPtr>, QSet<QString>) override { co_return; }
    QCoro::Task<std::optional<QVariant>> autoCheckUpdate() override { co_return std::nullopt; }
    QCoro::Task<void> showUpdateDialog(QVariant) override { co_return; }

    // Read whenever listMode() is called, so set it before the screen asks.
    bool list = false;
    // In construction order, not in the order a page sorts its own copy. The reference is valid
    // while the environment lives.
    const QList<MediaAssetPtr>& videoList() const { return m_videos; }

private:
    QList<MediaAssetPtr> m_videos;
    QList<MediaFolderPtr> m_folders;
    QSet<QString> m_favorites;
    Sizes m_sizes;
    QList<RecentEntry> m_recents;
};

// The presented frames, told on the GUI thread, and waiting for the first one where a condition
// holds.
class FrameTicks : public QObject {
    Q_OBJECT
public:
    // Passing `this` as the context brings the signal over to this object's thread when the scene
    // graph renders on another one, so the conditions may read items. The time until the event
    // loop delivers it is part of the result.
    explicit FrameTicks(QQuickWindow& window) {
        connect(&window, &QQuickWindow::frameSwapped, this, [this] {
            Q_EMIT swapped();
            if (m_condition && m_condition()) {
                m_result = static_cast<double>(m_since->nsecsElapsed()) / 1e6;
                // Cleared before found() is sent: the signal can resume the waiting coroutine
                // right away, and a new wait started from there must not lose its condition.
                m_condition = {};
                Q_EMIT found();
            }
        });
    }

    // The time since `since` at the first presented frame where the condition holds; -1 when
    // five seconds pass without one.
    QCoro::Task<double> firstFrameWhere(const QElapsedTimer& since,
                                        std::function<bool()> condition) {
        // One wait at a time, since the condition, the result and found() are shared. `since` is
        // kept as a pointer and must live until the wait ends. The condition is tested only when a
        // frame is presented, so a window that stops drawing runs into the timeout.
        const int wait = ++m_wait;
        m_since = &since;
        m_result = -1;
        m_condition = std::move(condition);
        // The number tells an old timeout from the current wait. If wait 1 ends after one second
        // and wait 2 begins, the first timer still fires at five seconds, sees 1 against 2 and
        // leaves wait 2 alone.
        QTimer::singleShot(5000, this, [this, wait] {
            if (wait == m_wait && m_condition) {
                m_condition = {};
                Q_EMIT found();
            }
        });
        co_await qCoro(this, &FrameTicks::found);
        co_return m_result;
    }

Q_SIGNALS:
    void swapped();
    void found();

private:
    std::function<bool()> m_condition;
    const QElapsedTimer* m_since = nullptr;
    double m_result = -1;
    int m_wait = 0;
};

// The intervals between presented frames, in milliseconds, while the list's content scrolls down
// by `distance` over `seconds`.
inline QCoro::Task<std::vector<double>> scrollFrames(FrameTicks& ticks, QQuickItem* list,
                                                     double distance, int seconds) {
    std::vector<double> intervals;
    QElapsedTimer frames;
    frames.start();
    // The first frame has no predecessor and only sets the mark, so n frames give n - 1 intervals.
    qint64 last = -1;
    auto connection = QObject::connect(&ticks, &FrameTicks::swapped, &ticks, [&] {
        const qint64 now = frames.nsecsElapsed();
        if (last >= 0) {
            intervals.push_back(static_cast<double>(now - last) / 1e6);
        }
        last = now;
    });
    // The default easing is linear, so the content moves at constant speed: 6000 over 3 seconds is
    // 2000 per second.
    QPropertyAnimation scroll(list, "contentY");
    const double start = list->property("contentY").toDouble();
    scroll.setStartValue(start);
    scroll.setEndValue(start + distance);
    scroll.setDuration(seconds * 1000);
    scroll.start();
    co_await qCoro(&scroll, &QPropertyAnimation::finished);
    // The handler refers to this coroutine's locals, so it has to be cut off before they go;
    // `ticks` lives on and keeps signalling.
    QObject::disconnect(connection);
    co_return intervals;
}

// Takes p from 0 to 1 and returns a measured value, the nearest by rank, without interpolating.
// For five values, 0.5 gives index 2 and 0.95 gives 0.95 * 4 + 0.5 = 4.3, so index 4, the largest.
// The values are a copy, so sorting leaves the caller's order alone.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Several views can hold the same model or sit beside the window while still counting as visible,
// so a match also needs created children and some horizontal overlap with the window. A view 800
// wide at x = -800 ends exactly at 0 and is passed over. Returns null while no view qualifies, so
// it can serve as a condition that is tried frame after frame.
inline QQuickItem* shownViewOf(QQuickItem* root, QObject* model, double windowWidth) {
    for (QQuickItem* item : root->findChildren<QQuickItem*>()) {
        // Compared by class name, which covers both ListView and GridView without Qt's private
        // headers.
        if (!item->inherits("QQuickItemView") ||
            item->property("model").value<QObject*>() != model || !item->isVisible()) {
            continue;
        }
        QQuickItem* content = item->property("contentItem").value<QQuickItem*>();
        const QPointF at = item->mapToScene(QPointF(0, 0));
        if (content && !content->childItems().isEmpty() && at.x() < windowWidth &&
            at.x() + item->width() > 0) {
            return item;
        }
    }
    return nullptr;
}

// Suspends only the calling coroutine; frames and thumbnail timers carry on meanwhile, which a
// sleeping thread would hold up.
inline QCoro::Task<void> pause(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

} // namespace library_bench
