/*
 * Carries out the file operations by sending calls over the phone's files channel and reading the
 * answers. For copying, moving, renaming and picking on the phone, a missing answer or one of the
 * wrong type counts as nothing done. destinations() joins the library's folders, whose paths
 * folderPaths finds through their first video, with the folders createFolder has recorded. The
 * validators and path helpers need no channel; paths are compared in lower case and are expected
 * to end in a slash.
 */
#include "app/library/actions/file_ops_service.h"

#include "app/async/when_all.h"
#include "app/l10n/app_strings.h"
#include "app/library/library_logging.h"
#include "app/library/library_service.h"
#include "app/library/phone_channel.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/stores/created_folders_store.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/platform/phone_channel_names.h"

#include <QMap>

#include <algorithm>
#include <exception>

namespace {

// Ends in a slash, so a folder name can be appended directly.
const QString kMoviesFolder = QStringLiteral("Movies/");

bool isRefusedCharacter(QChar c) {
    switch (c.unicode()) {
    case u'\\':
    case u'/':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return true;
    default:
        return false;
    }
}

// Gives the message for the first rule broken, or no value when the name is fine. A name exactly
// as long as the limit passes; the size counts UTF-16 units, so an emoji usually takes two or
// more.
std::optional<QString> validate(const QString& name, qsizetype limit, const QString& emptyMessage,
                                const AppStrings& texts) {
    if (name.isEmpty()) {
        return emptyMessage;
    }
    if (name.size() > limit) {
        return texts.nameTooLong();
    }
    // A slash would turn one folder name into a nested path, and a leading dot marks a hidden file
    // or folder on Android. Both ".trip" and "a/b" are refused.
    if (name.startsWith(u'.') || std::any_of(name.cbegin(), name.cend(), isRefusedCharacter)) {
        return texts.nameNotAllowed();
    }
    return std::nullopt;
}

engine::EncodableMap idsAndPath(const QStringList& ids, const QString& relativePath) {
    return {{phone_channels::idsKey, PhoneChannel::textList(ids)},
            {phone_channels::relativePathKey, relativePath}};
}

// The relative path of the folder's first video, or none.
QCoro::Task<std::optional<QString>> firstVideoPath(MediaFolderPtr folder) {
    // A folder that cannot be read counts as one without a path, so its failure does not break the
    // lookups of the others that folderPaths awaits together.
    try {
        auto asking = folder->assets(1);
        const QList<MediaAssetPtr> first = co_await asking;
        // The optional is tested before it is read, and an empty path counts as none; normalize
        // would otherwise turn it into "/".
        if (!first.isEmpty() && first.first()->relativePath &&
            !first.first()->relativePath->isEmpty()) {
            co_return FileOpsService::normalize(*first.first()->relativePath);
        }
    } catch (const std::exception& error) {
        qCDebug(lcLibrary) << "no first video of a folder:" << error.what();
    }
    co_return std::nullopt;
}

} // namespace

// `name` goes into the path as it is, so it must have passed validateFolderName before.
QCoro::Task<QString> FileOpsService::createFolder(QString name) {
    const QString path = kMoviesFolder + name + u'/';
    // Recorded because a new folder holds no video yet, and destinations() learns a library
    // folder's path only from its first video. Without the record an empty folder would not be
    // offered.
    auto recording = CreatedFoldersStore::add(path);
    co_await recording;
    engine::EncodableMap arguments{{phone_channels::relativePathKey, path}};
    // The answer does not matter: the folder stays recorded either way.
    auto creating = PhoneChannel::call(phone_channels::files, phone_channels::createFolderMethod,
                                       std::move(arguments));
    co_await creating;
    co_return path;
}

QCoro::Task<int> FileOpsService::copyVideos(QStringList ids, QString relativePath) {
    engine::EncodableMap arguments = idsAndPath(ids, relativePath);
    auto copying = PhoneChannel::call(phone_channels::files, phone_channels::copyVideosMethod,
                                      std::move(arguments));
    const auto answer = co_await copying;
    const std::optional<std::int64_t> count = answer ? answer->asInteger() : std::nullopt;
    // Kept between 0 and the number of ids, so an answer of 7 for 5 videos counts as 5 and a
    // negative one as 0. The clamp also keeps the cast to int within range.
    co_return count ? static_cast<int>(std::clamp<std::int64_t>(*count, 0, ids.size())) : 0;
}

QCoro::Task<QStringList> FileOpsService::moveVideos(QStringList ids, QString relativePath) {
    engine::EncodableMap arguments = idsAndPath(ids, relativePath);
    auto moving = PhoneChannel::call(phone_channels::files, phone_channels::moveVideosMethod,
                                     std::move(arguments));
    const auto answer = co_await moving;
    // Gives the ids the phone reports as moved, which may be fewer than asked; the caller compares
    // the counts.
    co_return answer ? PhoneChannel::texts(*answer).value_or(QStringList()) : QStringList();
}

QCoro::Task<bool> FileOpsService::renameVideo(QString id, QString newName) {
    // The phone's method takes a list of ids, so the single id is wrapped in one.
    engine::EncodableMap arguments{{phone_channels::idsKey, PhoneChannel::textList({id})},
                                   {phone_channels::nameKey, newName}};
    auto renaming = PhoneChannel::call(phone_channels::files, phone_channels::renameVideoMethod,
                                       std::move(arguments));
    const auto answer = co_await renaming;
    const engine::EncodableList* renamed = answer ? answer->asList() : nullptr;
    // Success is a list with at least one element; an empty list, another type or no answer means
    // the name did not change.
    co_return renamed != nullptr && !renamed->empty();
}

// The options serve only the desktop's picker; the phone's call is made without arguments.
QCoro::Task<std::optional<QString>> FileOpsService::pickFile(FilePickerOptions options) {
    if (DesktopMedia::active()) {
        auto picking = DesktopMedia::pickFile(std::move(options));
        co_return co_await picking;
    }
    auto asking = PhoneChannel::call(phone_channels::files, phone_channels::pickFileMethod);
    const auto answer = co_await asking;
    const QString* path = answer ? answer->asString() : nullptr;
    // An empty path is treated like no file picked, so a caller that gets a value has a non-empty
    // path.
    if (path == nullptr || path->isEmpty()) {
        co_return std::nullopt;
    }
    co_return *path;
}

QCoro::Task<QList<FolderDestination>> FileOpsService::destinations() {
    auto fetching = LibraryService::fetchFolders();
    const QList<MediaFolderPtr> folders = co_await fetching;
    const QStringList hiddenList = HiddenFoldersStore::hiddenFolderIds();
    // Turned into a set because it is looked up once for each folder.
    const QSet<QString> hidden(hiddenList.cbegin(), hiddenList.cend());
    auto looking = folderPaths(folders);
    const QHash<QString, QString> paths = co_await looking;

    // By lower-cased path, so one folder stands for each path whatever its case.
    QHash<QString, FolderDestination> byPath;
    for (const MediaFolderPtr& folder : folders) {
        // Skips folders without a known path, such as one with no videos, since there would be
        // nothing to send to the phone as the target.
        const auto path = paths.constFind(folder->id);
        if (path == paths.constEnd() || hidden.contains(folder->id) ||
            !isAllowedDestination(*path)) {
            continue;
        }
        byPath.insert(path->toLower(), FolderDestination{folder->name, *path});
    }
    auto reading = CreatedFoldersStore::all();
    const QStringList created = co_await reading;
    for (const QString& path : created) {
        // The library's entry wins over a recorded one: with "Movies/Trips/" already in, a
        // recorded "movies/trips/" has the same key and is left out.
        if (!byPath.contains(path.toLower())) {
            byPath.insert(path.toLower(), FolderDestination{nameOf(path), path});
        }
    }
    QList<FolderDestination> destinations = byPath.values();
    // A QHash gives its values in no fixed order, so the list must be sorted for the sheet. Lower
    // case keeps "beach" ahead of "Trips".
    std::stable_sort(destinations.begin(), destinations.end(),
                     [](const FolderDestination& a, const FolderDestination& b) {
                         return a.name.toLower() < b.name.toLower();
                     });
    co_return destinations;
}

// Maps folder id to path; a folder for which no path was found is absent from the map, not present
// with an empty value.
QCoro::Task<QHash<QString, QString>> FileOpsService::folderPaths(QList<MediaFolderPtr> folders) {
    std::vector<QCoro::Task<std::optional<QString>>> lookups;
    lookups.reserve(static_cast<std::size_t>(folders.size()));
    for (const MediaFolderPtr& folder : folders) {
        // All lookups are created before any is awaited, so the folders need not wait for one
        // another.
        lookups.push_back(firstVideoPath(folder));
    }
    auto all = async::whenAll(std::move(lookups));
    const std::vector<std::optional<QString>> found = co_await all;
    QHash<QString, QString> paths;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (found[i]) {
            // Results are matched to folders by position, so `lookups` must get exactly one task
            // per folder, in the same order.
            paths.insert(folders.at(static_cast<qsizetype>(i))->id, *found[i]);
        }
    }
    co_return paths;
}

std::optional<QString> FileOpsService::validateFolderName(const QString& name,
                                                          const AppStrings& texts) {
    return validate(name, kMaxFolderNameLength, texts.enterFolderName(), texts);
}

std::optional<QString> FileOpsService::validateFileName(const QString& name,
                                                        const AppStrings& texts) {
    return validate(name, kMaxFileNameLength, texts.enterName(), texts);
}

// "Movies/Trips/" gives "Trips": empty parts are skipped, so the closing slash does not yield an
// empty name. A path with no segments, such as "/", comes back unchanged.
QString FileOpsService::nameOf(const QString& relativePath) {
    const QStringList segments = relativePath.split(u'/', Qt::SkipEmptyParts);
    return segments.isEmpty() ? relativePath : segments.last();
}

// The closing slash lets one folder compare equal however it was reported, and lets a bare
// "Movies" match the prefixes in isAllowedDestination.
QString FileOpsService::normalize(const QString& relativePath) {
    return relativePath.endsWith(u'/') ? relativePath : relativePath + u'/';
}

// These are the top-level folders where Android's media store accepts videos. The slash belongs to
// the prefix: "DCIM/Camera/" passes, "MoviesOld/" does not.
bool FileOpsService::isAllowedDestination(const QString& relativePath) {
    const QString lower = relativePath.toLower();
    return lower.startsWith(u"movies/") || lower.startsWith(u"dcim/") ||
           lower.startsWith(u"pictures/");
}
