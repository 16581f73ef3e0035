/*
 * Fetches, opens and deletes media through one of two sources, chosen mostly by asking
 * DesktopMedia::active() at the start of a call: the desktop scan, or the media-library client and
 * the phone channels. Asset ids tie the operations together: lists carry them, sizes and song rows
 * are keyed by them, and deletions take them and report back the ones that went. Channel answers
 * arrive untyped, so each is checked and converted here, and a missing or ill-typed one becomes a
 * neutral value instead of an error. Nothing is remembered between calls. Work that grows with the
 * library or touches the disk directly goes to a worker, and the coroutine carries on with the
 * result.
 */
#include "app/library/library_service.h"

#include "app/async/when_all.h"
#include "app/library/library_logging.h"
#include "app/library/library_sort_order_label.h"
#include "app/library/phone_channel.h"
#include "app/library/scan/desktop_audio_info.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/song_row_asset.h"
#include "app/library/stores/library_stores.h"
#include "app/library/stores/recent_store.h"
#include "app/library/trash_service.h"
#include "app/platform/media_library_client.h"
#include "app/platform/phone_channel_names.h"
#include "app/platform/url_launcher.h"

#include <qcoro/qcorofuture.h>

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <limits>
#include <vector>

namespace {

// The first platform level whose media store has a trash and a write request of its own.
constexpr int kTrashLevel = 30;

// Lists of different pointer types do not convert into each other, so the pointers are converted
// one by one. The new list shares the assets with the old one; no asset is copied.
template <class Asset>
QList<MediaAssetPtr> asMediaAssets(const QList<std::shared_ptr<const Asset>>& assets) {
    QList<MediaAssetPtr> list;
    list.reserve(assets.size());
    for (const auto& asset : assets) {
        list.append(asset);
    }
    return list;
}

// The same conversion for folders. The objects keep their concrete type behind the general
// pointer, which lets fetchFolderVideos recognise a DesktopFolder later.
template <class Folder>
QList<MediaFolderPtr> asMediaFolders(const QList<std::shared_ptr<const Folder>>& folders) {
    QList<MediaFolderPtr> list;
    list.reserve(folders.size());
    for (const auto& folder : folders) {
        list.append(folder);
    }
    return list;
}

// Yields true only for an answer that holds the boolean true. No answer, another type and a plain
// false all come out as false, so callers cannot tell a refusal from a failure. The parameters are
// taken by value because the coroutine outlives the caller's expression while it waits.
QCoro::Task<bool> booleanAnswer(QString channel, QString method,
                                engine::EncodableValue arguments = {}) {
    const auto answer =
        co_await PhoneChannel::call(std::move(channel), std::move(method), std::move(arguments));
    co_return answer && answer->asBool().value_or(false);
}

// Runs on a worker thread in fetchAudioInfo, so it must use nothing but its argument and must not
// touch UI objects. The map sorts by id, and a repeated id keeps the row inserted last.
LibraryService::AudioInfoMap songRows(const QList<DesktopAssetPtr>& songs) {
    LibraryService::AudioInfoMap infos;
    for (const DesktopAssetPtr& song : songs) {
        infos.insert(song->id, desktopAudioInfo(*song));
    }
    return infos;
}

// Keeps a missing text apart from an empty one: nullopt becomes a value without content, while ""
// stays a string.
engine::EncodableValue optionalText(const std::optional<QString>& text) {
    return text ? engine::EncodableValue(*text) : engine::EncodableValue();
}

// Compares exactly, so the caller passes the scheme in lower case. The set is built on first use;
// that is sound on worker threads too, because the language initialises a local static once even
// when threads race for it.
bool isStreamScheme(const QString& scheme) {
    static const QSet<QString> schemes{QStringLiteral("http"), QStringLiteral("https"),
                                       QStringLiteral("rtsp"), QStringLiteral("rtsps"),
                                       QStringLiteral("rtmp"), QStringLiteral("rtmps"),
                                       QStringLiteral("mms")};
    return schemes.contains(scheme);
}

} // namespace

QCoro::Task<bool> LibraryService::requestPermission() {
    if (DesktopMedia::active()) {
        co_return true;
    }
    co_return co_await MediaLibraryClient::instance().requestAccess(MediaKind::Video);
}

QCoro::Task<bool> LibraryService::requestAudioPermission() {
    if (DesktopMedia::active()) {
        co_return true;
    }
    co_return co_await MediaLibraryClient::instance().requestAccess(MediaKind::Audio);
}

QCoro::Task<QList<MediaAssetPtr>> LibraryService::fetchAllVideos() {
    if (DesktopMedia::active()) {
        co_return asMediaAssets(co_await DesktopMedia::videos());
    }
    const QList<MediaFolderPtr> all =
        co_await MediaLibraryClient::instance().folders(MediaKind::Video, true);
    // first() needs at least one element, so a library without any folder has to leave here.
    if (all.isEmpty()) {
        co_return QList<MediaAssetPtr>();
    }
    co_return co_await fetchFolderVideos(all.first());
}

QCoro::Task<QList<MediaFolderPtr>> LibraryService::fetchFolders() {
    if (DesktopMedia::active()) {
        co_return asMediaFolders(co_await DesktopMedia::videoFolders());
    }
    co_return co_await MediaLibraryClient::instance().folders(MediaKind::Video, false);
}

namespace {
// The folder's own list of assets.
QCoro::Task<QList<MediaAssetPtr>> assetsOf(MediaFolderPtr folder) {
    // The count is read first because assets() has to be told how many to return: 120 assets lead
    // to assets(120). The folder is held by value, which keeps it alive across both waits.
    const qsizetype count = co_await folder->assetCount();
    if (count == 0) {
        co_return QList<MediaAssetPtr>();
    }
    co_return co_await folder->assets(count);
}
} // namespace

QCoro::Task<QList<MediaAssetPtr>> LibraryService::fetchFolderVideos(MediaFolderPtr folder) {
    // Both conditions matter: a folder of another kind cannot be looked up in the desktop scan and
    // falls through to its own list below, even while the desktop road is active.
    if (DesktopMedia::active() && dynamic_cast<const DesktopFolder*>(folder.get())) {
        // A desktop folder holds the assets of the scan that built it: after a deletion, a
        // refresh or new files that list is out of date. The folder as the shared scan has it now
        // answers instead; a folder that is gone holds no videos.
        const QString key = DesktopMedia::pathKey(folder->id);
        const QList<DesktopFolderPtr> current = co_await DesktopMedia::videoFolders();
        for (const DesktopFolderPtr& fresh : current) {
            // Both ids pass through pathKey, so they are compared in the same form. The match is
            // by path and not by pointer, since a newer scan may have built new folder objects.
            if (DesktopMedia::pathKey(fresh->id) == key) {
                co_return co_await assetsOf(fresh);
            }
        }
        co_return QList<MediaAssetPtr>();
    }
    co_return co_await assetsOf(std::move(folder));
}

QCoro::Task<QSet<QString>> LibraryService::fetchHiddenAssetIds(QList<MediaFolderPtr> folders,
                                                               QSet<QString> hiddenFolderIds) {
    QSet<QString> ids;
    if (hiddenFolderIds.isEmpty()) {
        co_return ids;
    }
    // QCoro tasks start when they are created, so filling the vector already sets the reads going
    // and they overlap instead of queuing. The results are merged only after whenAll has gathered
    // them.
    std::vector<QCoro::Task<QList<MediaAssetPtr>>> reads;
    for (const MediaFolderPtr& folder : folders) {
        if (hiddenFolderIds.contains(folder->id)) {
            // The folders come from the same load: their own lists are current.
            reads.push_back(assetsOf(folder));
        }
    }
    const std::vector<QList<MediaAssetPtr>> lists = co_await async::whenAll(std::move(reads));
    // The set absorbs duplicates: hidden folders holding {1, 2} and {2, 3} yield {1, 2, 3}.
    for (const QList<MediaAssetPtr>& list : lists) {
        for (const MediaAssetPtr& asset : list) {
            ids.insert(asset->id);
        }
    }
    co_return ids;
}

QCoro::Task<LibraryService::Sizes> LibraryService::fetchVideoSizes() {
    if (DesktopMedia::active()) {
        try {
            co_return co_await DesktopMedia::videoSizes();
        } catch (const std::exception& error) {
            qCWarning(lcLibrary) << "video sizes failed:" << error.what();
            co_return Sizes();
        }
    }
    const auto answer =
        co_await PhoneChannel::call(phone_channels::files, phone_channels::mediaSizesMethod);
    // The map pointer looks into the answer, so the answer has to stay a named local until the
    // loop has finished.
    const engine::EncodableMap* map = answer ? answer->asMap() : nullptr;
    Sizes sizes;
    if (map == nullptr) {
        co_return sizes;
    }
    for (const auto& [key, value] : *map) {
        const QString* id = key.asString();
        // An optional, tested below for presence and not for its value: a file of 0 bytes keeps
        // its entry.
        const auto bytes = value.asInteger();
        if (id == nullptr || !bytes) {
            // One entry that does not convert fails the whole answer, as any failure does.
            co_return Sizes();
        }
        sizes.insert(*id, *bytes);
    }
    co_return sizes;
}

QCoro::Task<QList<MediaAssetPtr>> LibraryService::fetchAllAudio() {
    // No desktop road: on the desktop this fails with the stand-in client's error.
    const QList<MediaFolderPtr> all =
        co_await MediaLibraryClient::instance().folders(MediaKind::Audio, true);
    // Guards first() as in fetchAllVideos: no folder means no songs, not an error.
    if (all.isEmpty()) {
        co_return QList<MediaAssetPtr>();
    }
    QList<MediaAssetPtr> songs = co_await fetchFolderVideos(all.first());
    LibrarySortOrderLabel::sort(LibrarySortOrder::nameAZ, songs, {});
    co_return songs;
}

QCoro::Task<LibraryService::AudioInfoMap> LibraryService::fetchAudioInfo() {
    AudioInfoMap infos;
    if (DesktopMedia::active()) {
        try {
            const QList<DesktopAssetPtr> songs = co_await DesktopMedia::songs();
            // Tens of milliseconds at 10,000 songs: built on a worker from the shared assets.
            QFuture<AudioInfoMap> rows = QtConcurrent::run(&songRows, songs);
            infos = co_await rows;
        } catch (const std::exception& error) {
            qCWarning(lcLibrary) << "song rows failed:" << error.what();
            infos.clear();
        }
        co_return infos;
    }
    const auto answer =
        co_await PhoneChannel::call(phone_channels::files, phone_channels::audioInfoMethod);
    // Points into the answer, which therefore has to outlive the loop below.
    const engine::EncodableMap* map = answer ? answer->asMap() : nullptr;
    if (map == nullptr) {
        co_return infos;
    }
    for (const auto& [key, value] : *map) {
        const QString* id = key.asString();
        const engine::EncodableList* row = value.asList();
        // All or nothing: if the third of 500 entries has no text key or no list as its value, the
        // two rows already gathered are dropped and the caller gets an empty map.
        if (id == nullptr || row == nullptr) {
            co_return AudioInfoMap();
        }
        infos.insert(*id, AudioInfo::fromList(*row));
    }
    co_return infos;
}

QList<MediaAssetPtr> LibraryService::songsFrom(const AudioInfoMap& infos) {
    QList<MediaAssetPtr> songs;
    // Read once before the loop, so that all rows of one call take the same road.
    const bool desktop = DesktopMedia::active();
    for (auto it = infos.cbegin(); it != infos.cend(); ++it) {
        MediaAssetPtr song;
        if (desktop) {
            // Linux paths are case-sensitive: the index compares them exactly (no lower-casing).
            song = DesktopMedia::indexedAsset(it.key());
        } else {
            song = SongRowAsset::fromRow(it.key(), it.value());
        }
        // Skipped rows leave no gap, so the result can be shorter than the map, and a position in
        // it does not match a position in the map. Callers that need a song's row should look it
        // up by id.
        if (song) {
            songs.append(std::move(song));
        }
    }
    return songs;
}

QCoro::Task<std::optional<QByteArray>> LibraryService::albumArt(QString id, int size) {
    if (DesktopMedia::active()) {
        try {
            // The one size serves as both width and height.
            co_return co_await DesktopMedia::thumbnail(id, size, size);
        } catch (const std::exception& error) {
            qCDebug(lcLibrary) << "album art failed:" << error.what();
            co_return std::nullopt;
        }
    }
    // Arguments are built before the co_await: GCC 12 miscompiles braced initialiser lists
    // inside a co_await expression.
    const engine::EncodableMap arguments{
        {phone_channels::idKey, id},
        {phone_channels::sizeKey, engine::EncodableValue::integer(size)}};
    const auto answer = co_await PhoneChannel::call(phone_channels::frames,
                                                    phone_channels::albumArtMethod, arguments);
    // asBytes() is null when the answer holds another type, so this covers both a failed call and
    // an unexpected answer. The bytes are then returned by value and do not depend on the answer.
    if (!answer || answer->asBytes() == nullptr) {
        co_return std::nullopt;
    }
    co_return *answer->asBytes();
}

QCoro::Task<std::optional<AudioSpectrum>> LibraryService::audioSpectrum(QString path) {
    // No desktop road: the frames channel is asked on both.
    const engine::EncodableMap arguments{{phone_channels::pathKey, path}};
    const auto answer = co_await PhoneChannel::call(phone_channels::frames,
                                                    phone_channels::audioSpectrumMethod, arguments);
    if (!answer || answer->asBytes() == nullptr) {
        co_return std::nullopt;
    }
    co_return AudioSpectrum::parse(*answer->asBytes());
}

// Goes from cheap to costly: the address is judged by its text first, and the disk is read only
// for a local file that has passed. A stream address is decided without touching the disk, by its
// scheme and a host that is not empty.
bool LibraryService::mayOpenExternally(const QUrl& uri) {
    if (!uri.isValid()) {
        return false;
    }
    const QString scheme = uri.scheme().toLower();
    if (isStreamScheme(scheme)) {
        return !uri.host().isEmpty();
    }
    if (scheme != u"file" || !uri.host().isEmpty()) {
        return false;
    }
    const QString path = uri.toLocalFile();
    // A relative path such as the one in "file:clip.mp4" is refused, because it would depend on
    // the working directory of the process.
    if (!path.startsWith(QLatin1Char('/')) ||
        !(DesktopMedia::isVideoPath(path) || DesktopMedia::isAudioPath(path))) {
        return false;
    }
    const QFileInfo info(path);
    // isFile() follows links, so a link to a directory fails here, as does a broken link.
    if (!info.isFile()) {
        return false;
    }
    // Through a link the launcher may judge the file by its target: that must be media too.
    const QString target = info.canonicalFilePath();
    // A link named "clip.mp4" that leads to "run.sh" passes the first extension check and is
    // refused by this one.
    return DesktopMedia::isVideoPath(target) || DesktopMedia::isAudioPath(target);
}

QCoro::Task<bool> LibraryService::openExternally(MediaAssetPtr asset) {
    // Covers both the lookup of the URL and the opening, so a failure of either becomes false.
    // openUrlExternally has no such guard of its own, and a direct caller sees what it throws.
    try {
        const std::optional<QString> url = co_await asset->mediaUrl();
        if (!url) {
            co_return false;
        }
        co_return co_await openUrlExternally(QUrl(*url));
    } catch (const std::exception& error) {
        qCWarning(lcLibrary) << "opening externally failed:" << error.what();
        co_return false;
    }
}

QCoro::Task<bool> LibraryService::openUrlExternally(QUrl uri) {
    // The check stats a file: off the UI thread. (The future is a local: GCC 12 destroys a
    // capturing lambda written inside a co_await expression twice.)
    QFuture<bool> allowed = QtConcurrent::run([uri] { return mayOpenExternally(uri); });
    if (!co_await allowed) {
        qCWarning(lcLibrary) << "not opened in another program: not a media address";
        co_return false;
    }
    // Reached only after the check has allowed the address, and called outside the worker's
    // function: only the check runs there.
    co_return UrlLauncher::open(uri);
}

// Three roads share one rule: what the deletion reports back decides what is forgotten, not what
// was asked for. When a, b and c are requested and b stays, the result is a and c, and b keeps its
// place in the stores. A failure while forgetting is logged and does not change the result.
QCoro::Task<QStringList> LibraryService::deleteVideos(QStringList ids) {
    QStringList deleted;
    if (DesktopMedia::active()) {
        try {
            deleted = co_await DesktopMedia::recycle(ids);
        } catch (const std::exception& error) {
            qCWarning(lcLibrary) << "deleting videos failed:" << error.what();
            co_return QStringList();
        }
        if (!deleted.isEmpty()) {
            try {
                co_await forgetVideos(deleted);
            } catch (const std::exception& error) {
                // The files are gone whatever the stores say: the caller must still learn which.
                qCWarning(lcLibrary) << "forgetting deleted videos failed:" << error.what();
            }
        }
        co_return deleted;
    }
    // Level 30 goes to the trash and 29 to the deletion below. An unknown level is reported as 0
    // and so takes the deletion too.
    if (co_await androidSdkInt() >= kTrashLevel) {
        deleted = co_await TrashService::setTrashed(ids, true);
        if (!deleted.isEmpty()) {
            try {
                // Only recents: a trashed video can come back, with its favourites and memory.
                co_await RecentStore::removeAll(deleted);
            } catch (const std::exception& error) {
                qCWarning(lcLibrary) << "forgetting trashed videos failed:" << error.what();
            }
        }
        co_return deleted;
    }
    // Here the videos are deleted and not trashed, so the full forgetVideos follows, where the
    // trash road clears the recents alone.
    try {
        deleted = co_await MediaLibraryClient::instance().deleteAssets(ids);
    } catch (const std::exception& error) {
        qCWarning(lcLibrary) << "deleting videos failed:" << error.what();
        co_return QStringList();
    }
    if (!deleted.isEmpty()) {
        try {
            co_await forgetVideos(deleted);
        } catch (const std::exception& error) {
            qCWarning(lcLibrary) << "forgetting deleted videos failed:" << error.what();
        }
    }
    co_return deleted;
}

// Not a coroutine itself: it hands on the task of LibraryStores, so a failure reaches whoever
// awaits that task. deleteVideos catches it; other callers have to expect it.
QCoro::Task<void> LibraryService::forgetVideos(QStringList ids) {
    return LibraryStores::forgetVideos(std::move(ids));
}

// Unlike deleteVideos, this tells no store about the deleted songs; the returned ids are what a
// caller has to go by when it tidies up its own lists.
QCoro::Task<QStringList> LibraryService::deleteSongs(QStringList ids) {
    try {
        if (DesktopMedia::active()) {
            co_return co_await DesktopMedia::recycle(ids);
        }
        if (co_await androidSdkInt() < kTrashLevel) {
            co_return co_await MediaLibraryClient::instance().deleteAssets(ids);
        }
    } catch (const std::exception& error) {
        qCWarning(lcLibrary) << "deleting songs failed:" << error.what();
        co_return QStringList();
    }
    // Only the phone road at level 30 or above gets this far; the desktop and older levels have
    // returned inside the try block.
    const engine::EncodableMap arguments{{phone_channels::idsKey, PhoneChannel::textList(ids)}};
    const auto answer = co_await PhoneChannel::call(phone_channels::files,
                                                    phone_channels::deleteSongsMethod, arguments);
    if (!answer) {
        co_return QStringList();
    }
    // An answer that is not a list of texts counts as nothing deleted, the same result as a failed
    // call.
    co_return PhoneChannel::texts(*answer).value_or(QStringList());
}

QCoro::Task<MediaAssetPtr> LibraryService::assetById(QString id) {
    if (DesktopMedia::active()) {
        co_return co_await DesktopMedia::assetAt(id);
    }
    co_return co_await MediaLibraryClient::instance().assetById(id);
}

QCoro::Task<int> LibraryService::androidSdkInt() {
    const auto answer =
        co_await PhoneChannel::call(phone_channels::device, phone_channels::sdkIntMethod);
    const auto level = answer ? answer->asInteger() : std::nullopt;
    // The channel's integer can be wider than int, so the range is checked before the cast: 34
    // stays 34, while -1 and 2147483648 both become 0. Since 0 lies below kTrashLevel, an unknown
    // level leads the deletions down the road for older platforms.
    if (!level || *level < 0 || *level > std::numeric_limits<int>::max()) {
        co_return 0;
    }
    co_return static_cast<int>(*level);
}

QCoro::Task<bool> LibraryService::canManageMedia() {
    co_return co_await booleanAnswer(phone_channels::device, phone_channels::canManageMediaMethod);
}

QCoro::Task<bool> LibraryService::requestManageMedia() {
    co_return co_await booleanAnswer(phone_channels::device,
                                     phone_channels::requestManageMediaMethod);
}

QCoro::Task<bool> LibraryService::writeSong(QString id, QString source) {
    // The single id travels as a list of one, under the same key that requestSongWrite uses for
    // many.
    const engine::EncodableMap arguments{
        {phone_channels::idsKey, PhoneChannel::textList(QStringList{id})},
        {phone_channels::sourceKey, source}};
    co_return co_await booleanAnswer(phone_channels::files, phone_channels::writeSongMethod,
                                     arguments);
}

QCoro::Task<bool> LibraryService::requestSongWrite(QStringList ids) {
    // Not const, because the desktop road adds the music folders before the call.
    engine::EncodableMap arguments{{phone_channels::idsKey, PhoneChannel::textList(ids)}};
    if (DesktopMedia::active()) {
        // The desktop's host grants only songs inside the scanned music folders.
        auto reading = DesktopMedia::folders(true);
        const QStringList folders = co_await reading;
        arguments.insert(phone_channels::foldersKey, PhoneChannel::textList(folders));
    }
    const auto answer = co_await PhoneChannel::call(
        phone_channels::files, phone_channels::requestSongWriteMethod, arguments);
    const std::optional<QStringList> allowed = answer ? PhoneChannel::texts(*answer) : std::nullopt;
    // Tells "no usable answer" from an empty list of allowed songs. Both end in false when ids
    // were requested, the empty list through the loop below.
    if (!allowed) {
        co_return false;
    }
    // A set keeps each lookup cheap when many songs are requested. Extra ids in the answer do no
    // harm: for a and b, an answer of a, b and c gives true, and an answer of a alone gives false.
    // With no ids requested the loop does not run, and any usable answer gives true.
    const QSet<QString> allowedSet(allowed->cbegin(), allowed->cend());
    for (const QString& id : ids) {
        if (!allowedSet.contains(id)) {
            co_return false;
        }
    }
    co_return true;
}

QCoro::Task<void> LibraryService::updateMusicWidget(bool artChanged, MusicWidgetContent content) {
    // All five keys are sent on each call; a missing title, artist or picture goes out as a value
    // without content instead of being left out.
    const engine::EncodableMap arguments{
        {phone_channels::titleKey, optionalText(content.title)},
        {phone_channels::artistKey, optionalText(content.artist)},
        {phone_channels::playingKey, content.playing},
        {phone_channels::artKey,
         content.art ? engine::EncodableValue(*content.art) : engine::EncodableValue()},
        {phone_channels::artChangedKey, artChanged},
    };
    // The answer is dropped, so the caller learns only that the call has ended, not whether the
    // tile changed.
    co_await PhoneChannel::call(phone_channels::device, phone_channels::updateMusicWidgetMethod,
                                arguments);
}
