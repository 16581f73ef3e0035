#include "app/library/actions/file_ops_service.h"

#include "app/async/detach.h"
#include "app/async/when_all.h"
#include "app/l10n/app_strings.h"
#include "app/library/library_logging.h"
#include "app/library/library_service.h"
#include "app/library/phone_channel.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/stores/created_folders_store.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/library/stores/library_stores.h"
#include "app/platform/phone_channel_names.h"

#include "engine/method_channel.h"

#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <exception>

namespace {

const QString kMoviesFolder = QStringLiteral("Movies/");

// Android 10: the file operations of the media store.
constexpr int kFileOpsLevel = 29;

bool& offeredFlag() {
    static bool offered = false;
    return offered;
}

// A moved or renamed video's id on the desktop: the path it has now.
QString idIn(const QString& folder, const QString& id) {
    return FileOpsService::normalize(folder) + QFileInfo(id).fileName();
}

// The library's stores and the probe cache follow the videos to their new paths; a store that
// refuses is logged (the files did move).
QCoro::Task<void> carryMoved(QHash<QString, QString> moves) {
    if (moves.isEmpty()) {
        co_return;
    }
    try {
        auto carrying = LibraryStores::carryVideos(moves);
        co_await carrying;
    } catch (const std::exception& error) {
        qCWarning(lcLibrary) << "the stores could not follow moved videos:" << error.what();
    }
    auto following = DesktopMedia::carryMoved(std::move(moves));
    co_await following;
}

// While it lives, the host's progress of a copy or move goes to `progress`.
class ProgressListener {
public:
    explicit ProgressListener(const FileOpsService::Progress& progress) {
        engine::BinaryMessenger* messenger = DesktopMedia::messenger();
        if (!progress || messenger == nullptr) {
            return;
        }
        channel_.emplace(*messenger, phone_channels::files);
        channel_->setMethodCallHandler(
            [progress](engine::MethodCall call, engine::MethodResult result) {
                const engine::EncodableMap* map = call.arguments.asMap();
                if (call.method == phone_channels::transferProgressMethod && map != nullptr) {
                    const engine::EncodableValue* done = map->find(phone_channels::doneKey);
                    const engine::EncodableValue* total = map->find(phone_channels::totalKey);
                    if (done && total && done->asInteger() && total->asInteger()) {
                        progress(*done->asInteger(), *total->asInteger());
                    }
                }
                result.success();
            });
    }
    ~ProgressListener() {
        if (channel_) {
            channel_->setMethodCallHandler({});
        }
    }
    ProgressListener(const ProgressListener&) = delete;
    ProgressListener& operator=(const ProgressListener&) = delete;

private:
    std::optional<engine::MethodChannel> channel_;
};

// The nine characters of the message, and NUL, which would cut the name short where the file
// system takes it.
bool isRefusedCharacter(QChar c) {
    switch (c.unicode()) {
    case 0:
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

std::optional<QString> validate(const QString& name, qsizetype limit, const QString& emptyMessage,
                                const AppStrings& texts) {
    if (name.isEmpty()) {
        return emptyMessage;
    }
    if (name.size() > limit) {
        return texts.nameTooLong();
    }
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
    try {
        auto asking = folder->assets(1);
        const QList<MediaAssetPtr> first = co_await asking;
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

QCoro::Task<bool> FileOpsService::available() {
    bool answers = false;
    if (DesktopMedia::active()) {
        auto asking =
            PhoneChannel::call(phone_channels::files, phone_channels::fileOperationsMethod);
        const auto answer = co_await asking;
        answers = answer && answer->asBool() == std::optional<bool>(true);
    } else {
        auto asking = LibraryService::androidSdkInt();
        answers = co_await asking >= kFileOpsLevel;
    }
    offeredFlag() = answers;
    co_return answers;
}

bool FileOpsService::offered() {
    return offeredFlag();
}

void FileOpsService::setOfferedForTesting(bool offered) {
    offeredFlag() = offered;
}

QCoro::Task<std::optional<QString>> FileOpsService::newFolderParent() {
    if (!DesktopMedia::active()) {
        co_return kMoviesFolder;
    }
    auto reading = DesktopMedia::folders(false);
    const QStringList folders = co_await reading;
    if (folders.isEmpty()) {
        co_return std::nullopt;
    }
    co_return normalize(DesktopMedia::pathKey(folders.first()));
}

void FileOpsService::cancelTransfer() {
    async::detach(
        []() -> QCoro::Task<void> {
            auto cancelling =
                PhoneChannel::call(phone_channels::files, phone_channels::cancelTransferMethod);
            co_await cancelling;
        }(),
        QStringLiteral("cancel transfer"));
}

QString FileOpsService::renamedId(const QString& id, const QString& newName) {
    return DesktopMedia::active() ? idIn(QFileInfo(id).path(), newName) : id;
}

QCoro::Task<std::optional<QString>> FileOpsService::createFolder(QString name) {
    if (DesktopMedia::active()) {
        auto finding = newFolderParent();
        const std::optional<QString> parent = co_await finding;
        if (!parent) {
            co_return std::nullopt;
        }
        const QString folder = *parent + name + u'/';
        engine::EncodableMap arguments{{phone_channels::relativePathKey, folder}};
        auto making = PhoneChannel::call(phone_channels::files, phone_channels::createFolderMethod,
                                         std::move(arguments));
        const auto made = co_await making;
        // Recorded only once it is there: a folder that failed is neither offered nor listed.
        if (!made || made->asBool() != std::optional<bool>(true)) {
            co_return std::nullopt;
        }
        auto recording = CreatedFoldersStore::add(folder);
        co_await recording;
        DesktopMedia::forgetScans();
        co_return folder;
    }
    const QString path = kMoviesFolder + name + u'/';
    auto recording = CreatedFoldersStore::add(path);
    co_await recording;
    engine::EncodableMap arguments{{phone_channels::relativePathKey, path}};
    // The answer does not matter: the folder stays recorded either way.
    auto creating = PhoneChannel::call(phone_channels::files, phone_channels::createFolderMethod,
                                       std::move(arguments));
    co_await creating;
    co_return path;
}

QCoro::Task<int> FileOpsService::copyVideos(QStringList ids, QString relativePath,
                                            Progress progress) {
    engine::EncodableMap arguments = idsAndPath(ids, relativePath);
    const ProgressListener listening(progress);
    auto copying = PhoneChannel::call(phone_channels::files, phone_channels::copyVideosMethod,
                                      std::move(arguments));
    const auto answer = co_await copying;
    const std::optional<std::int64_t> count = answer ? answer->asInteger() : std::nullopt;
    const int copied =
        count ? static_cast<int>(std::clamp<std::int64_t>(*count, 0, ids.size())) : 0;
    if (copied > 0 && DesktopMedia::active()) {
        DesktopMedia::forgetScans();
    }
    co_return copied;
}

QCoro::Task<QStringList> FileOpsService::moveVideos(QStringList ids, QString relativePath,
                                                    Progress progress) {
    engine::EncodableMap arguments = idsAndPath(ids, relativePath);
    const ProgressListener listening(progress);
    auto moving = PhoneChannel::call(phone_channels::files, phone_channels::moveVideosMethod,
                                     std::move(arguments));
    const auto answer = co_await moving;
    QStringList moved =
        answer ? PhoneChannel::texts(*answer).value_or(QStringList()) : QStringList();
    if (!moved.isEmpty() && DesktopMedia::active()) {
        QHash<QString, QString> moves;
        for (const QString& id : moved) {
            moves.insert(id, idIn(relativePath, id));
        }
        auto carrying = carryMoved(std::move(moves));
        co_await carrying;
    }
    co_return moved;
}

QCoro::Task<bool> FileOpsService::renameVideo(QString id, QString newName) {
    engine::EncodableMap arguments{{phone_channels::idsKey, PhoneChannel::textList({id})},
                                   {phone_channels::nameKey, newName}};
    auto renaming = PhoneChannel::call(phone_channels::files, phone_channels::renameVideoMethod,
                                       std::move(arguments));
    const auto answer = co_await renaming;
    const engine::EncodableList* renamed = answer ? answer->asList() : nullptr;
    const bool done = renamed != nullptr && !renamed->empty();
    if (done && DesktopMedia::active()) {
        // Built before the call: GCC 12 miscompiles braced lists in coroutines' calls.
        QHash<QString, QString> moves;
        moves.insert(id, renamedId(id, newName));
        auto carrying = carryMoved(std::move(moves));
        co_await carrying;
    }
    co_return done;
}

QCoro::Task<std::optional<QString>> FileOpsService::pickFile(FilePickerOptions options) {
    if (DesktopMedia::active()) {
        auto picking = DesktopMedia::pickFile(std::move(options));
        co_return co_await picking;
    }
    auto asking = PhoneChannel::call(phone_channels::files, phone_channels::pickFileMethod);
    const auto answer = co_await asking;
    const QString* path = answer ? answer->asString() : nullptr;
    if (path == nullptr || path->isEmpty()) {
        co_return std::nullopt;
    }
    co_return *path;
}

QCoro::Task<QList<FolderDestination>> FileOpsService::destinations() {
    auto fetching = LibraryService::fetchFolders();
    const QList<MediaFolderPtr> folders = co_await fetching;
    const QStringList hiddenList = HiddenFoldersStore::hiddenFolderIds();
    const QSet<QString> hidden(hiddenList.cbegin(), hiddenList.cend());
    auto looking = folderPaths(folders);
    const QHash<QString, QString> paths = co_await looking;

    // By lower-cased path on the phone, so one folder stands for each path whatever its case;
    // by the exact path on the desktop, whose file names are case-sensitive.
    QHash<QString, FolderDestination> byPath;
    const bool desktop = DesktopMedia::active();
    const auto keyOf = [desktop](const QString& path) { return desktop ? path : path.toLower(); };
    for (const MediaFolderPtr& folder : folders) {
        const auto path = paths.constFind(folder->id);
        if (path == paths.constEnd()) {
            continue;
        }
        const bool allowed = desktop ? path->startsWith(u'/') : isAllowedDestination(*path);
        if (hidden.contains(folder->id) || !allowed) {
            continue;
        }
        byPath.insert(keyOf(*path), FolderDestination{folder->name, *path});
    }
    auto reading = CreatedFoldersStore::all();
    const QStringList created = co_await reading;
    for (const QString& path : created) {
        if (!byPath.contains(keyOf(path))) {
            byPath.insert(keyOf(path), FolderDestination{nameOf(path), path});
        }
    }
    QList<FolderDestination> destinations = byPath.values();
    std::stable_sort(destinations.begin(), destinations.end(),
                     [](const FolderDestination& a, const FolderDestination& b) {
                         return a.name.toLower() < b.name.toLower();
                     });
    co_return destinations;
}

QCoro::Task<QHash<QString, QString>> FileOpsService::folderPaths(QList<MediaFolderPtr> folders) {
    std::vector<QCoro::Task<std::optional<QString>>> lookups;
    lookups.reserve(static_cast<std::size_t>(folders.size()));
    for (const MediaFolderPtr& folder : folders) {
        lookups.push_back(firstVideoPath(folder));
    }
    auto all = async::whenAll(std::move(lookups));
    const std::vector<std::optional<QString>> found = co_await all;
    QHash<QString, QString> paths;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (found[i]) {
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

QString FileOpsService::nameOf(const QString& relativePath) {
    const QStringList segments = relativePath.split(u'/', Qt::SkipEmptyParts);
    return segments.isEmpty() ? relativePath : segments.last();
}

QString FileOpsService::normalize(const QString& relativePath) {
    return relativePath.endsWith(u'/') ? relativePath : relativePath + u'/';
}

bool FileOpsService::isAllowedDestination(const QString& relativePath) {
    const QString lower = relativePath.toLower();
    return lower.startsWith(u"movies/") || lower.startsWith(u"dcim/") ||
           lower.startsWith(u"pictures/");
}
