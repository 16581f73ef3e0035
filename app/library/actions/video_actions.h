#pragma once

// Where a chosen item plays: playItems sends a list to the music player (the chosen item is
// audio) or to the video player (anything else); playVideos is the entry of the video library's
// lists, which honours "always open externally". Besides, sharing videos and their details.
// Stateless free functions; UI thread.
//
// The page they open is pushed through Navigator: "MusicPlayerScreen" (built without arguments)
// or "PlayerScreen" (with a PlayerRoute as its `route`). The returned task completes when that
// page has closed.

#include "app/models/media_asset.h"
#include "app/models/play_item.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The named arguments of playItems and playVideos.
struct PlayOptions {
    bool shuffle = false;
    // The shared-element tag of the tapped tile (VideoGrid::heroTagFor), handed to the player.
    std::optional<QString> heroTag = std::nullopt;
    // The player page shows at once, without the page transition (files opened from outside).
    bool immediate = false;
};

// The chosen item is audio: the audio items of the list, in order, go to the music controller
// starting at the chosen one, and the music player page opens. Otherwise music stops with a
// hand-over and the video player page opens with the whole list at the index. The caller keeps
// the index within the list. `context` is the calling screen.
QCoro::Task<void> playItems(QObject* context, QList<PlayItem> items, int index,
                            PlayOptions options = {});

// With "always open externally" on, only the chosen video is handed to the desktop's program
// for it and recorded as opened (under its title, or "Video"); when that fails the message
// "Couldn't open the video" shows. Otherwise the videos become play items for playItems. Nothing
// happens when the calling screen went away while the switch was read.
QCoro::Task<void> playVideos(QObject* context, QList<MediaAssetPtr> videos, int index,
                             PlayOptions options = {});

// The files of the videos that have one, in order, go to the desktop's stand-in for a share
// sheet: the clipboard as a copied file list, with a snackbar saying so. With no file, nothing
// happens.
QCoro::Task<void> shareVideos(QList<MediaAssetPtr> videos);

// The details of one video (name, location, size, resolution, duration, date, format); complete
// when the dialog has closed, or at once when the screen went away meanwhile.
QCoro::Task<void> showVideoInfo(QObject* context, MediaAssetPtr video);

// ---- test seams ----
// Replaces the opener of playVideos' external road (LibraryService::openExternally); an empty
// function restores it.
void setExternalOpenerForTesting(std::function<QCoro::Task<bool>(MediaAssetPtr)> opener);
