/*
 * Routes a chosen library item to the right player, and handles sharing and details. playVideos
 * either hands one video to an outside program or turns its list into play items for playItems,
 * which forks on the kind of the chosen item. The only state kept here is the replaceable opener
 * that openExternally consults. Coroutines that need the calling screen after an await watch it
 * through a QPointer, because it may be destroyed while they are suspended.
 */
#include "app/library/actions/video_actions.h"

#include "app/account/settings_service.h"
#include "app/l10n/app_strings.h"
#include "app/library/library_service.h"
#include "app/library/stores/recent_store.h"
#include "app/look/snackbars.h"
#include "app/music/music_controller.h"
#include "app/platform/file_clipboard.h"
#include "app/player/player_preload.h"
#include "app/player/player_route.h"
#include "app/player/player_screen_defaults.h"
#include "app/shell/navigator.h"

#include "app/library/actions/library_dialogs.h"
#include "app/library/actions/video_details.h"
#include "app/library/library_logging.h"
#include "app/look/glass_dialog.h"

#include <qcoro/qcorofuture.h>

#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

#include <memory>

namespace {
// Returned by reference, so setExternalOpenerForTesting can assign to the one static function. It
// starts empty, which openExternally takes as "use LibraryService".
std::function<QCoro::Task<bool>(MediaAssetPtr)>& externalOpener() {
    static std::function<QCoro::Task<bool>(MediaAssetPtr)> opener;
    return opener;
}

QCoro::Task<bool> openExternally(MediaAssetPtr asset) {
    auto opening = externalOpener() ? externalOpener()(std::move(asset))
                                    : LibraryService::openExternally(std::move(asset));
    co_return co_await opening;
}

Navigator::Entry entryOf(const PlayOptions& options) {
    return options.immediate ? Navigator::Entry::Immediate : Navigator::Entry::Animated;
}
} // namespace

QCoro::Task<void> playItems(QObject* context, QList<PlayItem> items, int index,
                            PlayOptions options) {
    // The context plays no part in choosing or opening the player, so a null one changes nothing
    // here.
    Q_UNUSED(context);
    if (index < 0 || index >= items.size()) {
        co_return;
    }
    if (items.at(index).isAudio()) {
        // Items are values, so the chosen one's place among the audio items is the number of
        // audio items before it.
        QList<PlayItem> audio;
        // For the list audio A, video V, audio B, audio C with index 2, only A is audio and lies
        // before the choice, so position is 1 and the controller gets A, B, C starting at B.
        int position = 0;
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).isAudio()) {
                if (i < index) {
                    ++position;
                }
                audio.append(items.at(i));
            }
        }
        MusicController::instance().start(std::move(audio), position,
                                          MusicStartOptions{.shuffle = options.shuffle});
        const QString page = QStringLiteral("MusicPlayerScreen");
        auto pushed = Navigator::instance().push(page, {}, entryOf(options));
        co_await pushed;
        co_return;
    }
    // Reached only when the chosen item is not audio; music that is to play on never passes this
    // stop.
    MusicController::instance().stop(/*handOver=*/true);
    // The video starts loading at the tap, beside the page's build and first frame.
    if (PlayerScreenDefaults::hasHandler()) {
        // Must stay above the creation of the route, which moves the items away and leaves nothing
        // to read at the index.
        player_preload::start(PlayerScreenDefaults::handler(), items.at(index));
    }
    // The push owns the route until the page has closed.
    auto route =
        std::make_unique<PlayerRoute>(std::move(items), index, options.shuffle, options.heroTag);
    // The unique_ptr deletes the route, so the QML engine must not also claim it and collect it.
    // The pointer lives in this coroutine's frame, which is kept until the push below has
    // completed.
    QQmlEngine::setObjectOwnership(route.get(), QQmlEngine::CppOwnership);
    const QString page = QStringLiteral("PlayerScreen");
    QVariantMap properties;
    properties.insert(QStringLiteral("route"), QVariant::fromValue(route.get()));
    auto pushed = Navigator::instance().push(page, std::move(properties), entryOf(options));
    co_await pushed;
}

QCoro::Task<void> playVideos(QObject* context, QList<MediaAssetPtr> videos, int index,
                             PlayOptions options) {
    QPointer<QObject> screen(context);
    const bool external = SettingsService::alwaysOpenExternally();
    // A null context ends the call here too, before any text is looked up through it.
    if (!screen) {
        co_return;
    }
    // Checked here as well as in playItems, because the external branch reads the list at the
    // index itself.
    if (index < 0 || index >= videos.size()) {
        co_return;
    }
    if (external) {
        MediaAssetPtr video = videos.at(index);
        const QString name = video->title && !video->title->isEmpty()
                                 ? *video->title
                                 : AppStrings::of(context).untitledVideo();
        // The video is passed without a move, since its id is still needed for the recent entry
        // after the await.
        auto opening = openExternally(video);
        const bool opened = co_await opening;
        // The recent entry needs only the id and the name worked out earlier, so it is written
        // even if the screen has gone. The failure message takes its text from the screen and is
        // dropped without one.
        if (opened) {
            auto recording = RecentStore::recordOpened(video->id, name);
            co_await recording;
        } else if (screen) {
            Snackbars::instance().show(AppStrings::of(screen).couldNotOpenVideo());
        }
        co_return;
    }
    QList<PlayItem> items;
    items.reserve(videos.size());
    for (const MediaAssetPtr& video : videos) {
        // One play item for each video, in the same order, so the index still points at the chosen
        // one.
        items.append(PlayItem::asset(video));
    }
    auto playing = playItems(context, std::move(items), index, std::move(options));
    co_await playing;
}

QCoro::Task<void> shareVideos(QList<MediaAssetPtr> videos) {
    QStringList paths;
    for (const MediaAssetPtr& video : videos) {
        // The files are looked up one after another, which keeps the paths in the order of the
        // videos. A video without a file is skipped.
        auto finding = video->file();
        const std::optional<QString> path = co_await finding;
        if (path) {
            paths.append(*path);
        }
    }
    // The empty check comes first, so a list without files leaves the clipboard as it was. The
    // snackbar appears only when the copy reports success.
    if (!paths.isEmpty() && FileClipboard::copyFiles(paths)) {
        Snackbars::instance().show(AppStrings::current().sharedToClipboard());
    }
}

QCoro::Task<void> showVideoInfo(QObject* context, MediaAssetPtr video) {
    if (!video) {
        co_return;
    }
    QPointer<QObject> screen(context);
    std::optional<QString> path;
    std::optional<qint64> length;
    // A failed lookup is only logged: path stays empty and the dialog still opens, without the
    // location and size rows.
    try {
        auto finding = video->file();
        path = co_await finding;
    } catch (const std::exception& error) {
        qCWarning(lcLibrary) << "the details found no file:" << error.what();
    }
    if (path) {
        // A stat may wait on a slow disk: off the UI thread.
        QFuture<std::optional<qint64>> sizing =
            QtConcurrent::run([file = *path]() -> std::optional<qint64> {
                const QFileInfo info(file);
                return info.exists() ? std::optional<qint64>(info.size()) : std::nullopt;
            });
        length = co_await sizing;
    }
    // Both waits above may outlast the screen, and the row texts are taken from it next.
    if (!screen) {
        co_return;
    }
    QVariantList rows;
    for (const DetailRow& row : videoDetailRows(*video, path, length, AppStrings::of(screen))) {
        // Each row becomes a map because the dialog receives its properties as QVariants; the keys
        // "label" and "value" must match what its QML reads.
        rows.append(QVariantMap{{QStringLiteral("label"), row.label},
                                {QStringLiteral("value"), row.value}});
    }
    try {
        auto showing =
            showGlassDialog(library_dialogs::contentUrl(QStringLiteral("VideoDetailsDialog")),
                            QVariantMap{{QStringLiteral("rows"), rows}});
        co_await showing;
    } catch (const std::exception& error) {
        qCWarning(lcLibrary) << "the details could not be shown:" << error.what();
    }
}

void setExternalOpenerForTesting(std::function<QCoro::Task<bool>(MediaAssetPtr)> opener) {
    externalOpener() = std::move(opener);
}
