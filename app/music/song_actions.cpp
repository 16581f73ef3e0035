/*
 * Carries out what a screen asks for on a list of library songs. Playing and queueing turn the
 * songs into play items and pass them to the music controller, while playlists, sharing, details
 * and deleting run as coroutines. runSongAction maps an action name to one of these routines and
 * detaches the coroutines, so it returns before they finish. The details and delete routines hold
 * the screen weakly, since it may close while they wait.
 */
#include "app/music/song_actions.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/actions/library_dialogs.h"
#include "app/library/actions/playlist_actions.h"
#include "app/library/actions/video_actions.h"
#include "app/library/actions/video_details.h"
#include "app/library/format_bytes.h"
#include "app/library/library_service.h"
#include "app/look/glass_dialog.h"
#include "app/look/snackbars.h"
#include "app/music/music_controller.h"
#include "app/music/music_library.h"
#include "app/music/music_logging.h"
#include "app/player/format_playback_time.h"

#include <qcoro/qcorofuture.h>

#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

#include <QRandomGenerator>
#include <algorithm>

QList<PlayItem> songItems(const QList<MediaAssetPtr>& songs) {
    QList<PlayItem> items;
    items.reserve(songs.size());
    for (const MediaAssetPtr& song : songs) {
        items.append(PlayItem::asset(song));
    }
    return items;
}

void playSongs(QObject* context, const QList<MediaAssetPtr>& songs, int index, bool shuffle) {
    // The empty list has to leave before the clamp below, whose upper bound would be -1 and lie
    // under its lower bound 0, which std::clamp doesn't allow.
    if (songs.isEmpty()) {
        return;
    }
    if (shuffle) {
        // bounded leaves its limit out, so 5 songs give 0 to 4; the caller's index is ignored
        // here.
        index = int(QRandomGenerator::global()->bounded(qint64(songs.size())));
    }
    // An index out of range still starts a song: with 5 songs, -1 becomes 0 and 9 becomes 4.
    index = std::clamp(index, 0, int(songs.size()) - 1);
    async::detach(playItems(context, songItems(songs), index, PlayOptions{.shuffle = shuffle}),
                  QStringLiteral("music play"));
}

void playSongsNext(QObject* context, const QList<MediaAssetPtr>& songs) {
    if (songs.isEmpty()) {
        return;
    }
    MusicController::instance().playNext(songItems(songs));
    showMusicToast(context, AppStrings::current().queuedNext(int(songs.size())));
}

void addSongsToQueue(QObject* context, const QList<MediaAssetPtr>& songs) {
    if (songs.isEmpty()) {
        return;
    }
    MusicController::instance().addToQueue(songItems(songs));
    showMusicToast(context, AppStrings::current().addedToQueue(int(songs.size())));
}

void showMusicToast(QObject* context, const QString& text) {
    // The context isn't used beyond this test. A QPointer whose object is gone converts to null
    // and ends here too.
    if (context == nullptr) {
        return;
    }
    Snackbars::instance().show(text);
}

QCoro::Task<void> addSongsToPlaylist(QObject* context, QList<MediaAssetPtr> songs) {
    QStringList ids;
    for (const MediaAssetPtr& song : songs) {
        ids.append(song->id);
    }
    auto adding = addToPlaylist(context, ids, AddToPlaylistOptions{.music = true});
    if (co_await adding) {
        MusicLibrary::instance().reloadPlaylists();
    }
}

QCoro::Task<void> shareSongs(QList<MediaAssetPtr> songs) {
    auto sharing = shareVideos(std::move(songs));
    co_await sharing;
}

QList<DetailRow> songDetailRows(const MediaAsset& song, const std::optional<QString>& file,
                                std::optional<qint64> size) {
    const AppStrings& texts = AppStrings::current();
    const MusicLibrary& library = MusicLibrary::instance();
    QList<DetailRow> rows;
    // Drops a missing and an empty value alike, so a blank tag leaves no row behind.
    auto add = [&rows](const QString& label, const std::optional<QString>& value) {
        if (value && !value->isEmpty()) {
            rows.append({label, *value});
        }
    };
    add(texts.detailName(), library.titleOf(song).value_or(texts.song()));
    const auto info = library.infos().constFind(song.id);
    if (info != library.infos().cend()) {
        add(texts.artistLabel(), info->artist);
        add(texts.albumLabel(), info->album);
    }
    rows.append(
        {texts.detailDuration(), formatPlaybackTime(std::chrono::seconds(song.durationSeconds))});
    if (file) {
        add(texts.detailLocation(), QFileInfo(*file).path());
    }
    if (size) {
        rows.append({texts.detailSize(), formatBytes(*size)});
    }
    add(texts.detailFormat(), song.mimeType);
    return rows;
}

QCoro::Task<void> showSongDetails(QObject* context, MediaAssetPtr song) {
    if (!song) {
        co_return;
    }
    // Taken before the first co_await, as the raw context pointer may dangle once the coroutine
    // has been suspended.
    QPointer<QObject> screen(context);
    std::optional<QString> path;
    std::optional<qint64> size;
    // A failed lookup only costs the location and size rows; the dialog still opens with the rest.
    try {
        auto finding = song->file();
        path = co_await finding;
    } catch (const std::exception& error) {
        qCWarning(lcMusic) << "the song details found no file:" << error.what();
    }
    if (path) {
        // Asking the file system can block, so it runs on a pool thread, with the lambda owning
        // its copy of the path.
        QFuture<std::optional<qint64>> sizing =
            QtConcurrent::run([file = *path]() -> std::optional<qint64> {
                const QFileInfo info(file);
                // A file that has vanished gives no size and so no row, where QFileInfo::size
                // alone would report 0 bytes.
                return info.exists() ? std::optional<qint64>(info.size()) : std::nullopt;
            });
        size = co_await sizing;
    }
    if (!screen) {
        co_return;
    }
    QVariantList rows;
    for (const DetailRow& row : songDetailRows(*song, path, size)) {
        rows.append(QVariantMap{{QStringLiteral("label"), row.label},
                                {QStringLiteral("value"), row.value}});
    }
    try {
        auto showing = showGlassDialog(
            library_dialogs::contentUrl(QStringLiteral("VideoDetailsDialog")),
            QVariantMap{{QStringLiteral("rows"), rows},
                        {QStringLiteral("title"), AppStrings::current().songDetails()}});
        co_await showing;
    } catch (const std::exception& error) {
        qCWarning(lcMusic) << "the song details could not be shown:" << error.what();
    }
}

QCoro::Task<bool> deleteSongs(QObject* context, QList<MediaAssetPtr> songs) {
    if (songs.isEmpty()) {
        co_return false;
    }
    QPointer<QObject> screen(context);
    QStringList ids;
    for (const MediaAssetPtr& song : songs) {
        ids.append(song->id);
    }
    const AppStrings& texts = AppStrings::current();
    // The desktop never has the system confirm by itself, so the app always asks.
    auto asking =
        library_dialogs::ask(texts.deleteTitle(), texts.deleteSongsMessage(int(ids.size())),
                             {{texts.keepAction(), false},
                              {texts.deleteAction(), true, /*filled=*/true, /*danger=*/true}});
    const QVariant answer = co_await asking;
    // An answer of another type counts as no, since toBool could turn a string such as "yes" into
    // true. The screen must also have outlived the question.
    if (!screen || answer.typeId() != QMetaType::Bool || !answer.toBool()) {
        co_return false;
    }
    QStringList deleted;
    // A throw leaves the list empty, so the steps below skip the library, report the songs as not
    // deleted and return false.
    try {
        auto deleting = LibraryService::deleteSongs(ids);
        deleted = co_await deleting;
    } catch (const std::exception& error) {
        qCWarning(lcMusic) << "the songs could not be deleted:" << error.what();
    }
    if (!deleted.isEmpty()) {
        // A failure here is logged and doesn't change the result, because the deletion itself has
        // already happened.
        try {
            auto forgetting = MusicLibrary::instance().forget(deleted);
            co_await forgetting;
        } catch (const std::exception& error) {
            qCWarning(lcMusic) << "a store kept deleted songs:" << error.what();
        }
    }
    // With 3 of 5 deleted the message appears and the result is still true; with 0 it is false.
    // The screen may have closed during the waits.
    if (deleted.size() < ids.size() && screen) {
        showMusicToast(screen, texts.couldntDeleteAll());
    }
    co_return !deleted.isEmpty();
}

QList<MediaAssetPtr> songsWithIds(const QList<MediaAssetPtr>& list, const QStringList& ids) {
    // With songs a, b, c and ids c, a the result is a, c; an id that isn't in the list is ignored.
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    QList<MediaAssetPtr> out;
    for (const MediaAssetPtr& song : list) {
        if (wanted.contains(song->id)) {
            out.append(song);
        }
    }
    return out;
}

void runSongAction(QObject* context, const QString& action, const QList<MediaAssetPtr>& songs) {
    if (action == u"addToPlaylist") {
        async::detach(addSongsToPlaylist(context, songs), QStringLiteral("music add to playlist"));
    } else if (action == u"share") {
        async::detach(shareSongs(songs), QStringLiteral("music share"));
    } else if (action == u"delete") {
        // The lambda must not capture: its closure dies at the end of this branch while the
        // coroutine may still be suspended. Parameters are kept in the coroutine frame instead.
        auto deleting = [](QObject* screen, QList<MediaAssetPtr> chosen) -> QCoro::Task<void> {
            co_await deleteSongs(screen, std::move(chosen));
        };
        async::detach(deleting(context, songs), QStringLiteral("music delete"));
    } else if (action == u"playNext") {
        playSongsNext(context, songs);
    } else if (action == u"addToQueue") {
        addSongsToQueue(context, songs);
    }
}
