#pragma once

// The one interface through which the application reaches the media of the machine: videos and
// their folders and sizes, songs and their metadata rows, album art and audio spectra, opening
// an item in another program, deleting videos and songs, and the permission and device queries
// of the phone build. No state of its own; static; UI thread.
//
// Every operation has a desktop road and a phone road, chosen on each call by
// DesktopMedia::active(). The desktop road delegates to DesktopMedia (the folder scan and the
// host's desktop channel). The phone road asks the platform's media-library client
// (MediaLibraryClient) and the channels "vexalune/files", "vexalune/device" and
// "vexalune/frames"; nothing answers those on this build, so each channel call yields its neutral
// value (none, 0, false, empty), and the operations without a desktop road (the device queries,
// song writes, spectra, the music widget) answer that on the desktop too.
//
// Failures: the operations documented with a neutral value never throw. fetchAllAudio always
// takes the phone road and fails on this build (MediaLibraryUnavailableError); music treats that
// as no songs. The others let an unexpected failure of DesktopMedia or the client reach the
// caller.

#include "app/media/audio_info.h"
#include "app/media/audio_spectrum.h"
#include "app/models/media_asset.h"
#include "app/models/media_folder.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// What the phone's home-screen music tile shows.
struct MusicWidgetContent {
    std::optional<QString> title;
    std::optional<QString> artist;
    bool playing = false;
    std::optional<QByteArray> art;
};

class LibraryService {
public:
    LibraryService() = delete;

    // Sizes in bytes by video id.
    using Sizes = QHash<QString, qint64>;
    // Song rows by song id.
    using AudioInfoMap = QMap<QString, AudioInfo>;

    // Desktop: true (the scan needs no permission). Phone: read and write access to videos,
    // granted fully or in part.
    static QCoro::Task<bool> requestPermission();
    // The same for audio.
    static QCoro::Task<bool> requestAudioPermission();

    // Desktop: every scanned video, newest first. Phone: the assets of the all-videos folder.
    static QCoro::Task<QList<MediaAssetPtr>> fetchAllVideos();
    // Desktop: one folder per directory holding scanned videos, by lower-cased name. Phone: the
    // video folders without the all-videos folder, newest first.
    static QCoro::Task<QList<MediaFolderPtr>> fetchFolders();
    // The folder's assets; a folder without assets yields an empty list without asking for any.
    // Desktop: the folder of the same path in the current scan (none when it is gone), not the
    // list of the scan that made the given folder.
    static QCoro::Task<QList<MediaAssetPtr>> fetchFolderVideos(MediaFolderPtr folder);
    // The ids of every asset of the listed folders whose id is hidden; an empty set of hidden ids
    // yields an empty set at once, without reading a folder. The folders are read in parallel.
    static QCoro::Task<QSet<QString>> fetchHiddenAssetIds(QList<MediaFolderPtr> folders,
                                                          QSet<QString> hiddenFolderIds);
    // Every video's size by id; empty on failure.
    static QCoro::Task<Sizes> fetchVideoSizes();

    // Always the phone road: the all-audio folder's assets by lower-cased title. Fails on this
    // build (MediaLibraryUnavailableError).
    static QCoro::Task<QList<MediaAssetPtr>> fetchAllAudio();
    // The metadata row of every song by id: desktop from the song scan, phone from the files
    // channel; empty on failure.
    static QCoro::Task<AudioInfoMap> fetchAudioInfo();
    // The song assets of the rows' ids, in the map's order. Desktop: the scanned asset of each
    // id (the path, compared exactly), rows without one skipped. Phone: assets built from the
    // rows (SongRowAsset), rows without a file name or duration skipped.
    static QList<MediaAssetPtr> songsFrom(const AudioInfoMap& infos);

    // Desktop: the host's JPEG thumbnail of the file at size × size. Phone: the frames channel's
    // "albumArt". None on failure.
    static QCoro::Task<std::optional<QByteArray>> albumArt(QString id, int size);
    // The frames channel's "audioSpectrum" of the file, parsed; none on failure or for a stream.
    static QCoro::Task<std::optional<AudioSpectrum>> audioSpectrum(QString path);

    // Opens the asset's media URL in the desktop's program for it; false without a URL, when
    // the URL may not be opened (see openUrlExternally) or when the launcher refused.
    static QCoro::Task<bool> openExternally(MediaAssetPtr asset);
    // Opens the address in the desktop's program for it; the launcher's answer. Only stream
    // addresses (http, https, rtsp, rtsps, rtmp, rtmps, mms, with a host) and file URLs of
    // existing regular files with a video or audio extension (also after following links) are
    // handed on; anything else (scripts, desktop entries, other scheme handlers) yields false.
    static QCoro::Task<bool> openUrlExternally(QUrl uri);
    // Whether openUrlExternally hands the address on (stats a file URL's file).
    static bool mayOpenExternally(const QUrl& uri);

    // Desktop: the files go to the trash; yields the ids (paths) that are gone, which are then
    // forgotten (forgetVideos). Ids not in the list were not deleted and stay everywhere. Empty
    // on failure. Phone (level 30+): into the media store's trash, only recents forget them.
    static QCoro::Task<QStringList> deleteVideos(QStringList ids);
    // Removes the ids from favourites, recent videos, video playlists and per-video memory, in
    // that order (LibraryStores::forgetVideos). A failing store does not keep the later ones from
    // forgetting; the first failure is rethrown after all four ran.
    static QCoro::Task<void> forgetVideos(QStringList ids);
    // Desktop: the files go to the trash; yields the paths that are gone. Empty on failure.
    static QCoro::Task<QStringList> deleteSongs(QStringList ids);
    // Desktop: the scanned asset of the path, else one made from the file, else null.
    static QCoro::Task<MediaAssetPtr> assetById(QString id);

    // The phone platform's SDK level; 0 on failure (always here).
    static QCoro::Task<int> androidSdkInt();
    // Whether the media-management right is held / asks for it; false on failure (always here).
    static QCoro::Task<bool> canManageMedia();
    static QCoro::Task<bool> requestManageMedia();
    // Replaces the song's file by the re-tagged copy at source; false on failure. The desktop's
    // host puts it in place at once (old or new file, never a mix) for a granted song.
    static QCoro::Task<bool> writeSong(QString id, QString source);
    // Asks to write the songs; true only when every id was allowed; false on failure. The
    // desktop's host allows writable regular files inside the music folders.
    static QCoro::Task<bool> requestSongWrite(QStringList ids);
    // Pushes the phone's home-screen music tile; failures are ignored (nothing answers here).
    static QCoro::Task<void> updateMusicWidget(bool artChanged, MusicWidgetContent content = {});
};
