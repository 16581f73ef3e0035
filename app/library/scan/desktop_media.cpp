/*
 * Scans the user's folders for videos and songs, and passes requests such as recycling, thumbnails
 * and full screen to the host over a method channel. A scan finds its folders, walks them on a
 * worker, gets details through the probe cache, builds the assets on a worker and then indexes
 * them by path. Callers close together in time share one scan, and a change of folders, a move or
 * a recycle makes the next caller start a new one. The state is one process-wide object. Host
 * calls need the messenger that init stores and fail without it.
 */
#include "app/library/scan/desktop_media.h"

#include "app/library/opened/opened_files.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/library/scan/folder_walk.h"
#include "app/library/scan/media_logging.h"
#include "app/library/scan/probe_cache.h"

#include "app/async/shared_result.h"
#include "app/platform/preferences.h"
#include "app/platform/quick_pickers.h"
#include "app/stores/preference_batch.h"

#include "engine/desktop_channel_names.h"
#include "engine/method_channel.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <stdexcept>

#include <sys/stat.h>

namespace names = engine::desktop_channel;

namespace {

using AssetList = QList<DesktopAssetPtr>;

// One scan shared by its callers. The end time sits behind a shared pointer because the scan's
// coroutine still writes it after the slot has been replaced or reset.
struct ScanSlot {
    async::SharedResult<AssetList> result;
    // Set by the scan itself when it ends, with a value or a failure.
    std::shared_ptr<std::optional<qint64>> finishedAt;
};

// No lock guards these fields. The functions here that run on workers take their input as
// arguments and leave this state alone; keep it so when adding one.
struct MediaState {
    std::optional<bool> activeOverride;
    std::optional<bool> active;
    // Borrowed from init and not owned, so it has to outlive the calls made through it.
    engine::BinaryMessenger* messenger = nullptr;
    bool handlerInstalled = false;
    QStringList launchFiles;
    std::unique_ptr<OpenedFiles> opened;
    // Filled by the video and the song scans alike; recycle takes paths out again.
    QHash<QString, DesktopAssetPtr> byPath;
    std::optional<ScanSlot> videoScan;
    std::optional<ScanSlot> songScan;
    // Successful recycles so far, and the count at which each path went while scans run: a scan
    // leaves out what was recycled after it started (its walk may still have seen the file).
    qint64 recycles = 0;
    QHash<QString, qint64> recycledAt;
    int runningScans = 0;
    // Empty until the first question to the host has ended. Callers that come before that share
    // the pending result below.
    std::optional<QMap<QString, QString>> knownFolders;
    async::SharedResult<QMap<QString, QString>> knownFoldersLoading;
    bool fullscreen = false;
    std::shared_ptr<ProbeCache> cache;
    std::optional<QString> cacheFolderOverride;
    std::function<qint64()> clock;
    std::chrono::milliseconds probeTimeLimit = DesktopMedia::kProbeTimeLimit;
    std::function<void(const QString&)> walkObserver;
    std::function<bool(const QUrl&)> urlOpener;
    std::shared_ptr<Pickers> pickers;
    bool picking = false;
    QHash<qint64, DesktopMedia::ClipProgress> clipProgress;
};

// Reachable from a global for the whole process (never reported as a leak); replaced only by
// resetForTesting.
MediaState* _statePointer = nullptr;

MediaState& _state() {
    if (!_statePointer) {
        _statePointer = new MediaState;
    }
    return *_statePointer;
}

// Milliseconds for judging the age of a scan. The default clock is monotonic, so setting the
// system time neither prolongs nor cuts short the reuse of a scan. It starts at its first use, so
// only differences between two readings mean something.
qint64 _now() {
    if (const auto& clock = _state().clock) {
        return clock();
    }
    static QElapsedTimer monotonic = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return monotonic.elapsed();
}

// ---- channel calls -----------------------------------------------------------------------

class CallTimedOut : public std::runtime_error {
public:
    explicit CallTimedOut(const QString& method)
        : std::runtime_error(
              QStringLiteral("no answer to \"%1\" in time").arg(method).toStdString()) {}
};

// As this is a coroutine, the missing messenger is reported when the task is awaited, not at the
// call itself. The arguments are taken by value because the frame may outlive the caller's
// expression.
QCoro::Task<engine::EncodableValue> _call(QString method, engine::EncodableValue arguments = {}) {
    engine::BinaryMessenger* messenger = _state().messenger;
    if (!messenger) {
        throw engine::MissingHandlerError(names::kChannel, method);
    }
    const engine::MethodChannel channel(*messenger, names::kChannel);
    co_return co_await channel.invoke(std::move(method), std::move(arguments));
}

// The outcome of a call raced against a timer: whichever comes first wins, the other is ignored.
struct CallRace {
    // One of value and error is set before settle runs, so the waiter finds a value whenever there
    // is no error.
    std::optional<engine::EncodableValue> value;
    std::exception_ptr error;
    bool done = false;
    std::coroutine_handle<> waiter;
    QTimer timer;

    // The order matters: resuming runs the waiter at once, inside this call, so the race must
    // already be marked as done and the timer stopped. The handle is emptied before it is resumed,
    // so it cannot be resumed twice. With no waiter yet, nothing is lost, because the awaiter
    // checks the flag before it suspends.
    void settle() {
        done = true;
        timer.stop();
        if (waiter) {
            std::exchange(waiter, {}).resume();
        }
    }
};

// Does not suspend when the race is over already, as when the messenger is missing and the call
// fails before the caller gets to wait.
struct CallRaceAwaiter {
    CallRace& race;
    bool await_ready() const noexcept { return race.done; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { race.waiter = waiter; }
    void await_resume() const noexcept {}
};

// Nobody awaits this task, so an exception must not stay in it: each one is handed to the waiter
// through the race. After a timeout the late answer or failure is dropped. The shared pointer
// keeps the race and its timer alive until the call itself has ended.
QCoro::Task<void> _runRace(std::shared_ptr<CallRace> race,
                           QCoro::Task<engine::EncodableValue> task) {
    try {
        engine::EncodableValue value = co_await task;
        if (!race->done) {
            race->value = std::move(value);
            race->settle();
        }
    } catch (...) {
        if (!race->done) {
            race->error = std::current_exception();
            race->settle();
        }
    }
}

QCoro::Task<engine::EncodableValue> _callWithin(QString method, engine::EncodableValue arguments,
                                                std::chrono::milliseconds limit) {
    auto race = std::make_shared<CallRace>();
    race->timer.setSingleShot(true);
    // The lambda holds a plain pointer because the race owns the timer: a shared pointer kept in
    // the timer's own connection would be a cycle, and the race would not be freed.
    QObject::connect(&race->timer, &QTimer::timeout, [raw = race.get(), method] {
        if (!raw->done) {
            raw->error = std::make_exception_ptr(CallTimedOut(method));
            raw->settle();
        }
    });
    // Started before the call, so that a call ending at once has a running timer to stop.
    race->timer.start(limit);
    // Runs on its own; its frame frees itself when the call ends, also after a timeout.
    _runRace(race, _call(method, std::move(arguments)));
    co_await CallRaceAwaiter{*race};
    if (race->error) {
        std::rethrow_exception(race->error);
    }
    co_return std::move(*race->value);
}

engine::EncodableList _textList(const QStringList& texts) {
    engine::EncodableList list;
    list.reserve(std::size_t(texts.size()));
    for (const QString& text : texts) {
        list.emplace_back(text);
    }
    return list;
}

// Items that are not text are skipped, and a value that is not a list gives an empty list, so the
// result can be shorter than what was sent.
QStringList _textsOf(const engine::EncodableValue& value) {
    QStringList texts;
    if (const engine::EncodableList* list = value.asList()) {
        for (const auto& item : *list) {
            if (const QString* text = item.asString()) {
                texts.append(*text);
            }
        }
    }
    return texts;
}

QCoro::Task<engine::EncodableValue> _probe(QStringList paths, std::chrono::milliseconds limit) {
    engine::EncodableMap arguments;
    arguments.insert(names::kPaths, _textList(paths));
    co_return co_await _callWithin(names::kProbe, std::move(arguments), limit);
}

ProbeCache::Prober _prober() {
    // Read when the prober is made, so a later change of the limit does not reach a scan that
    // already has its prober.
    const auto limit = _state().probeTimeLimit;
    // Not a coroutine itself, so that nothing it captures has to outlive it.
    return [limit](QStringList paths) { return _probe(std::move(paths), limit); };
}

// A report counts only when job, done and total are all integers; otherwise it is dropped
// silently. A job without a listener yields an empty function, which is why the listener is tested
// before the call.
void _tellClipProgress(const engine::EncodableMap& arguments) {
    const auto number = [&](const QString& key) -> std::optional<qint64> {
        const engine::EncodableValue* value = arguments.find(key);
        return value ? value->asInteger() : std::nullopt;
    };
    const std::optional<qint64> job = number(names::kJob);
    const std::optional<qint64> done = number(names::kDone);
    const std::optional<qint64> total = number(names::kTotal);
    if (job && done && total) {
        // A copy: the listener may remove itself.
        const DesktopMedia::ClipProgress listener = _state().clipProgress.value(*job);
        if (listener) {
            listener(*done, *total);
        }
    }
}

void _handleCall(engine::MethodCall call, engine::MethodResult result) {
    if (call.method == names::kOpenFiles) {
        // Checked apart from the texts, since a wrong argument would also convert to an empty
        // list: anything but a list is ignored, while an empty list is still passed on.
        if (call.arguments.asList()) {
            DesktopMedia::opened().add(_textsOf(call.arguments));
        }
    } else if (call.method == names::kClipProgress) {
        if (const engine::EncodableMap* arguments = call.arguments.asMap()) {
            _tellClipProgress(*arguments);
        }
    }
    // Unknown methods and unusable arguments are answered with success too, so the host gets a
    // reply in those cases as well.
    result.success();
}

// ---- scans -------------------------------------------------------------------------------

// Index insertions made in one turn of the event loop.
constexpr qsizetype kIndexSlice = 4096;

// A timer of 0 ms fires from the event loop, so events already waiting get a turn before the
// coroutine goes on.
QCoro::Task<void> _yieldToEventLoop() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

QString _cacheFile() {
    const MediaState& state = _state();
    const QString folder = state.cacheFolderOverride
                               ? *state.cacheFolderOverride
                               : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // An empty folder must not reach QDir, which takes it for the working folder and would yield a
    // relative file name.
    if (folder.isEmpty()) {
        return {};
    }
    return QDir(folder).filePath(DesktopMediaKeys::kProbeCacheFile);
}

// Follows symbolic links, so a link to a regular file is accepted, while folders, devices and
// broken links give none. The time is cut to milliseconds: 12 s and 345,678,901 ns give 12345.
std::optional<FoundFile> _statFile(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return FoundFile{path, qint64(status.st_size),
                     qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000};
}

// On a worker.
AssetList _buildAssets(const QList<FoundFile>& found, const QHash<QString, ProbeDetails>& details,
                       bool audio) {
    AssetList assets;
    assets.reserve(found.size());
    // A file the probe said nothing about gets empty details, so it is still listed, with sizes
    // and duration of 0.
    for (const FoundFile& file : found) {
        assets.append(DesktopAsset::fromDetails(file.path, file.size, file.modifiedMs,
                                                details.value(file.path), audio));
    }
    // Newest first, in whole seconds. The sort is stable, so files of the same second keep the
    // order of the walk and do not change places between scans of the same listing.
    std::stable_sort(assets.begin(), assets.end(), [](const auto& a, const auto& b) {
        return a->createdSeconds.value_or(0) > b->createdSeconds.value_or(0);
    });
    return assets;
}

// On a worker.
QList<DesktopFolderPtr> _groupFolders(const AssetList& assets) {
    // Maps a folder to its position in the groups, which are kept in order of first appearance.
    // Since the assets arrive newest first, each group comes out newest first without another
    // sort.
    QHash<QString, qsizetype> indexOf;
    QList<std::pair<QString, AssetList>> groups;
    for (const DesktopAssetPtr& asset : assets) {
        // "/a/b.mkv" belongs to "/a" and "/b.mkv" to "/". Cutting at slash 0 would leave the
        // root's name empty, the same as for a path without any slash.
        const qsizetype slash = asset->id.lastIndexOf(u'/');
        const QString directory =
            slash < 0 ? QString() : (slash == 0 ? QStringLiteral("/") : asset->id.left(slash));
        auto it = indexOf.constFind(directory);
        if (it == indexOf.cend()) {
            it = indexOf.insert(directory, groups.size());
            groups.append({directory, {}});
        }
        groups[*it].second.append(asset);
    }
    QList<DesktopFolderPtr> folders;
    folders.reserve(groups.size());
    for (auto& [directory, list] : groups) {
        folders.append(DesktopFolder::make(directory, std::move(list)));
    }
    // The lower-case name is made once for each folder instead of in every comparison. Folders of
    // the same name in different places stay in their earlier order, the one with the newest file
    // first.
    QList<std::pair<QString, DesktopFolderPtr>> keyed;
    keyed.reserve(folders.size());
    for (const auto& folder : folders) {
        keyed.append({folder->name.toLower(), folder});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The sorted list holds its own references, so overwriting the folders in place loses none of
    // them.
    for (qsizetype i = 0; i < keyed.size(); ++i) {
        folders[i] = keyed[i].second;
    }
    return folders;
}

// On a worker.
QHash<QString, qint64> _sizesOf(const AssetList& assets) {
    QHash<QString, qint64> sizes;
    sizes.reserve(assets.size());
    for (const DesktopAssetPtr& asset : assets) {
        sizes.insert(asset->id, asset->size);
    }
    return sizes;
}

// Counts a running scan; the last one to end forgets the recycled paths.
class RunningScan {
public:
    // Notes the recycle count at the start, which the later comparison needs. The count of running
    // scans goes down in the destructor, so it is also right when a scan ends with an exception.
    RunningScan() : m_startedAfter(_state().recycles) { ++_state().runningScans; }
    ~RunningScan() {
        if (--_state().runningScans == 0) {
            _state().recycledAt.clear();
        }
    }
    RunningScan(const RunningScan&) = delete;
    RunningScan& operator=(const RunningScan&) = delete;

    // True when the file went to the trash after this scan started.
    bool recycledSince(const DesktopAssetPtr& asset) const {
        // A scan that starts at count 3 leaves out a path recorded with 4, but keeps one recorded
        // with 3, which went before its walk began. A path not recorded reads as 0, which is not
        // above any starting count.
        return _state().recycledAt.value(asset->id, 0) > m_startedAfter;
    }

private:
    qint64 m_startedAfter;
};

QCoro::Task<AssetList> _runScan(bool music) {
    // Has to come before the first wait: a file recycled while the folders are still being looked
    // up then counts as gone for this scan.
    const RunningScan running;
    const QStringList roots = co_await DesktopMedia::folders(music);
    FolderWalk::Options options;
    options.roots = roots;
    options.extensions = music ? DesktopMedia::audioExtensions() : DesktopMedia::videoExtensions();
    options.afterListing = _state().walkObserver;
    QFuture<QList<FoundFile>> walk = QtConcurrent::run(&FolderWalk::run, options);
    const QList<FoundFile> found = co_await walk;

    const std::shared_ptr<ProbeCache> cache = DesktopMedia::probeCache();
    QHash<QString, ProbeDetails> details =
        co_await cache->details(found, _prober(), options.extensions);

    // Moved in, so that the worker also frees it.
    QFuture<AssetList> building =
        QtConcurrent::run(&_buildAssets, found, std::move(details), music);
    AssetList assets = co_await building;
    // In slices, so that a large library never holds the event loop for long.
    for (qsizetype start = 0; start < assets.size(); start += kIndexSlice) {
        // With 10,000 assets the slices start at 0, 4096 and 8192, and the event loop gets a turn
        // before the second and the third.
        if (start > 0) {
            co_await _yieldToEventLoop();
        }
        // Looked up anew in each slice, so that no reference into the state is held across a wait.
        QHash<QString, DesktopAssetPtr>& byPath = _state().byPath;
        const qsizetype end = std::min(start + kIndexSlice, assets.size());
        for (qsizetype i = start; i < end; ++i) {
            if (!running.recycledSince(assets[i])) {
                byPath.insert(assets[i]->id, assets[i]);
            }
        }
    }
    // Checked again for the whole list, because a file can be recycled after its slice was
    // indexed. The recycle itself removes it from the index, but only this step takes it out of
    // the list the callers get.
    if (!_state().recycledAt.isEmpty()) {
        assets.removeIf(
            [&running](const DesktopAssetPtr& asset) { return running.recycledSince(asset); });
    }
    co_return assets;
}

// Notes the end time before the shared result receives its outcome, so a finished scan has one
// when _assets looks. A failure is timed as well, and callers within the reuse time share it
// instead of each starting another scan.
QCoro::Task<AssetList> _scanOnce(bool music, std::shared_ptr<std::optional<qint64>> finishedAt) {
    try {
        AssetList assets = co_await _runScan(music);
        *finishedAt = _now();
        co_return assets;
    } catch (...) {
        *finishedAt = _now();
        throw;
    }
}

QCoro::Task<AssetList> _assets(bool music) {
    std::optional<ScanSlot>& slot = music ? _state().songScan : _state().videoScan;
    // A running scan is joined whatever its age. A finished one is reused only while less than
    // kScanReuse has passed since its end, so a long scan does not use up that time while running.
    const bool reusable =
        slot &&
        (!slot->result.isReady() ||
         (*slot->finishedAt && _now() - **slot->finishedAt < DesktopMedia::kScanReuse.count()));
    if (!reusable) {
        // Made first, as the scan and the slot must hold the same pointer: one writes the time,
        // the other reads it.
        auto finishedAt = std::make_shared<std::optional<qint64>>();
        slot = ScanSlot{async::SharedResult<AssetList>(_scanOnce(music, finishedAt)), finishedAt};
    }
    // A copy: the slot may be replaced while this caller waits.
    const async::SharedResult<AssetList> result = slot->result;
    co_return co_await result.get();
}

// Callers already waiting hold their own copy of the result and still receive it; only the next
// call starts over. The index of assets by path stays.
void _forgetScans() {
    _state().videoScan.reset();
    _state().songScan.reset();
}

QMap<QString, QString> _fallbackFolders() {
    QMap<QString, QString> folders;
    const QString home = qEnvironmentVariable("HOME");
    // Without a home folder a relative name would scan the working folder instead.
    if (!home.isEmpty()) {
        const QDir dir(home);
        folders.insert(names::kVideosFolder, dir.filePath(QStringLiteral("Videos")));
        folders.insert(names::kMusicFolder, dir.filePath(QStringLiteral("Music")));
        folders.insert(names::kDownloadsFolder, dir.filePath(QStringLiteral("Downloads")));
    }
    return folders;
}

// The home folder is used only when the call fails. An answer that is not a map counts as an
// answer and gives no folders, and entries whose key or value is not text are left out.
QCoro::Task<QMap<QString, QString>> _askKnownFolders() {
    QMap<QString, QString> folders;
    try {
        const engine::EncodableValue answer = co_await _call(names::kKnownFolders);
        if (const engine::EncodableMap* map = answer.asMap()) {
            for (const auto& [key, value] : *map) {
                if (key.asString() && value.asString()) {
                    folders.insert(*key.asString(), *value.asString());
                }
            }
        }
    } catch (const std::exception& error) {
        qCInfo(lcMedia) << "Known folders unavailable, using the home folder:" << error.what();
        folders = _fallbackFolders();
    }
    // Stored after a failure too, so the host is not asked again for as long as this state lives.
    _state().knownFolders = folders;
    co_return folders;
}

// ---- pickers ------------------------------------------------------------------------------

std::shared_ptr<Pickers> _pickers() {
    MediaState& state = _state();
    if (!state.pickers) {
        state.pickers = std::make_shared<QuickPickers>();
    }
    return state.pickers;
}

QCoro::Task<std::optional<QString>> _pick(bool folder, FilePickerOptions options = {}) {
    const char* kind = folder ? "folder" : "file";
    // One picker at a time, for files and folders together. The second caller gets none at once,
    // the same result as when nothing was picked.
    if (_state().picking) {
        qCInfo(lcMedia) << "A picker is already open; this" << kind << "picker is not shown";
        co_return std::nullopt;
    }
    // Kept for the whole call, also if the seam is replaced meanwhile.
    const std::shared_ptr<Pickers> pickers = _pickers();
    // Set before the wait so that a second call sees it. Both handlers below swallow their
    // exception, so the line that clears it is reached after a failure too; otherwise no picker
    // could open again.
    _state().picking = true;
    std::optional<QString> path;
    try {
        if (folder) {
            path = co_await pickers->pickFolder();
        } else {
            path = co_await pickers->pickFile(std::move(options));
        }
    } catch (const std::exception& error) {
        qCWarning(lcMedia) << "The" << kind << "picker failed:" << error.what();
    } catch (...) {
        qCWarning(lcMedia) << "The" << kind << "picker failed";
    }
    _state().picking = false;
    // An empty path is treated as no choice, so callers need to test only for none.
    if (path && path->isEmpty()) {
        path.reset();
    }
    co_return path;
}

} // namespace

// ---- selection and start-up --------------------------------------------------------------

bool DesktopMedia::active() {
    MediaState& state = _state();
    if (state.activeOverride) {
        return *state.activeOverride;
    }
    if (!state.active) {
        // The variable only has to exist, even with an empty value. The result is kept, so later
        // changes of the environment have no effect.
        state.active = !qEnvironmentVariableIsSet("UI_TEST");
    }
    return *state.active;
}

void DesktopMedia::init(const QStringList& arguments, engine::BinaryMessenger& messenger) {
    MediaState& state = _state();
    // Stored before the check, so host calls have a messenger even when the rest of the start-up
    // is skipped.
    state.messenger = &messenger;
    if (!active()) {
        return;
    }
    QStringList files;
    for (const QString& argument : arguments) {
        // Only a double dash marks an option; an argument such as "-clip.mkv" is taken for a file.
        if (argument.isEmpty() || argument.startsWith(QStringLiteral("--"))) {
            continue;
        }
        // Resolved now: the working folder is the one the user started the program in.
        files.append(QDir::cleanPath(QFileInfo(argument).absoluteFilePath()));
    }
    state.launchFiles = files;
    // A repeated init replaces the messenger and the launch files but does not install the handler
    // a second time.
    if (!state.handlerInstalled) {
        state.handlerInstalled = true;
        engine::MethodChannel(messenger, names::kChannel).setMethodCallHandler(&_handleCall);
    }
}

void DesktopMedia::setClipProgress(qint64 job, ClipProgress progress) {
    // An empty function is the way to unregister a job. Jobs are not dropped on completion here,
    // so the listener's owner has to do this.
    if (progress) {
        _state().clipProgress.insert(job, std::move(progress));
    } else {
        _state().clipProgress.remove(job);
    }
}

engine::BinaryMessenger* DesktopMedia::messenger() {
    return _state().messenger;
}

QStringList DesktopMedia::takeLaunchFiles() {
    // Empties the list while returning it, so the files are handed out once; launchFiles only
    // looks.
    return std::exchange(_state().launchFiles, {});
}

QStringList DesktopMedia::launchFiles() {
    return _state().launchFiles;
}

OpenedFiles& DesktopMedia::opened() {
    MediaState& state = _state();
    if (!state.opened) {
        state.opened = std::make_unique<OpenedFiles>();
    }
    return *state.opened;
}

// ---- folders -----------------------------------------------------------------------------

QCoro::Task<QMap<QString, QString>> DesktopMedia::knownFolders() {
    MediaState& state = _state();
    if (state.knownFolders) {
        co_return QMap<QString, QString>(*state.knownFolders);
    }
    // The first caller asks the host and those that follow join the same question. The copy below
    // keeps the result alive for this caller if the state is reset during the wait.
    if (!state.knownFoldersLoading.isValid()) {
        state.knownFoldersLoading = async::SharedResult<QMap<QString, QString>>(_askKnownFolders());
    }
    const auto loading = state.knownFoldersLoading;
    co_return co_await loading.get();
}

QCoro::Task<QStringList> DesktopMedia::folders(bool music) {
    const QString& key = music ? DesktopMediaKeys::kMusicFolders : DesktopMediaKeys::kVideoFolders;
    const Preferences& preferences = Preferences::instance();
    // A stored list is used even when it is empty: the user may have removed every folder, and the
    // defaults must not come back.
    if (auto stored = preferences.getStringList(key)) {
        co_return QStringList(*stored);
    }
    if (preferences.contains(key)) {
        // A stored value of another type: the user chose folders once, so no defaults are
        // scanned in their place; the value is kept aside when the list is next stored.
        co_return QStringList();
    }
    const QMap<QString, QString> known = co_await knownFolders();
    QStringList result;
    QStringList wanted;
    if (music) {
        wanted << names::kMusicFolder;
    } else {
        wanted << names::kVideosFolder << names::kDownloadsFolder;
    }
    // A folder the host did not name is left out, so the result can be empty and the scan then has
    // no roots.
    for (const QString& name : wanted) {
        const QString folder = known.value(name);
        if (!folder.isEmpty()) {
            result.append(folder);
        }
    }
    co_return result;
}

QCoro::Task<void> DesktopMedia::setFolders(QStringList paths, bool music) {
    const QString& key = music ? DesktopMediaKeys::kMusicFolders : DesktopMediaKeys::kVideoFolders;
    const Preferences& preferences = Preferences::instance();
    PreferenceBatch batch;
    // Has to be recorded before the new list is set, while the value of another type is still the
    // stored one.
    batch.keepAsideIf(preferences.contains(key) && !preferences.getStringList(key), key);
    batch.set(key, paths);
    // A refused write throws before anything is forgotten: the scans still match what is stored.
    batch.commit();
    _forgetScans();
    co_return;
}

// ---- scans -------------------------------------------------------------------------------

QCoro::Task<QList<DesktopAssetPtr>> DesktopMedia::videos() {
    return _assets(false);
}

QCoro::Task<QList<DesktopAssetPtr>> DesktopMedia::songs() {
    return _assets(true);
}

QCoro::Task<QList<DesktopFolderPtr>> DesktopMedia::videoFolders() {
    // Uses the shared video scan, so asking for folders, sizes and videos together walks the disk
    // once within the reuse time. The folders hold the same asset objects as the list.
    const AssetList assets = co_await videos();
    QFuture<QList<DesktopFolderPtr>> folders = QtConcurrent::run(&_groupFolders, assets);
    co_return co_await folders;
}

QCoro::Task<QHash<QString, qint64>> DesktopMedia::videoSizes() {
    const AssetList assets = co_await videos();
    QFuture<QHash<QString, qint64>> sizes = QtConcurrent::run(&_sizesOf, assets);
    co_return co_await sizes;
}

QCoro::Task<DesktopAssetPtr> DesktopMedia::assetAt(QString path) {
    // From here on the key replaces the given path: it is looked up, read from disk and becomes
    // the id of a new asset.
    const QString key = pathKey(path);
    // An indexed asset is returned without a look at the disk, so it shows the file as its scan
    // found it. A caller that needs the file to exist has to ask the asset's file().
    if (DesktopAssetPtr indexed = indexedAsset(key)) {
        co_return indexed;
    }
    const std::optional<FoundFile> found = co_await QtConcurrent::run(&_statFile, key);
    if (!found) {
        co_return DesktopAssetPtr();
    }
    const bool audio = isAudioPath(key);
    const std::shared_ptr<ProbeCache> cache = probeCache();
    // No pruning here: one file says nothing about the rest of its folder.
    QList<FoundFile> one;
    one.append(*found);
    const QHash<QString, ProbeDetails> details =
        co_await cache->details(std::move(one), _prober(), std::nullopt);
    // Not added to the index, so the next call for this path reads the file status again and goes
    // through the probe cache.
    co_return DesktopAsset::fromDetails(found->path, found->size, found->modifiedMs,
                                        details.value(found->path), audio);
}

DesktopAssetPtr DesktopMedia::indexedAsset(const QString& path) {
    return _state().byPath.value(pathKey(path));
}

// ---- host services -----------------------------------------------------------------------

void DesktopMedia::forgetScans() {
    _forgetScans();
}

QCoro::Task<void> DesktopMedia::carryMoved(QHash<QString, QString> moves) {
    // Dropped before the wait, so a caller arriving while the cache entries are carried over does
    // not get a list with the old paths.
    _forgetScans();
    const std::shared_ptr<ProbeCache> cache = probeCache();
    auto carrying = cache->carry(std::move(moves));
    co_await carrying;
}

// Returns the paths the host reports as gone, which may be fewer than were asked for; a failed
// call gives an empty list. The wait has no time limit.
QCoro::Task<QStringList> DesktopMedia::recycle(QStringList paths) {
    QStringList gone;
    try {
        engine::EncodableMap arguments;
        arguments.insert(names::kPaths, _textList(paths));
        gone = _textsOf(co_await _call(names::kRecycle, std::move(arguments)));
    } catch (const std::exception& error) {
        qCWarning(lcMedia) << "Moving files to the trash failed:" << error.what();
        co_return QStringList();
    }
    if (!gone.isEmpty()) {
        MediaState& state = _state();
        // Raised once for the whole batch and before the paths are recorded: running scans started
        // at a lower count and leave the files out, while a scan started afterwards begins at this
        // count and trusts its own walk.
        ++state.recycles;
        for (const QString& path : std::as_const(gone)) {
            const QString key = pathKey(path);
            state.byPath.remove(key);
            // Without a running scan there is nobody to read the record, and no ending scan to
            // clear it.
            if (state.runningScans > 0) {
                state.recycledAt.insert(key, state.recycles);
            }
        }
        _forgetScans();
    }
    co_return gone;
}

QCoro::Task<bool> DesktopMedia::reveal(QString path) {
    try {
        engine::EncodableMap arguments;
        arguments.insert(names::kPath, path);
        // A lookup stuck on a hung mount never answers: the limit ends the wait.
        const engine::EncodableValue answer =
            co_await _callWithin(names::kReveal, std::move(arguments), kRevealTimeLimit);
        // Only a true boolean counts as shown; an empty answer or one of another type gives false,
        // as a failure or a timeout does.
        co_return answer.asBool() == std::optional<bool>(true);
    } catch (const std::exception& error) {
        qCInfo(lcMedia) << "Showing a file in the file manager failed:" << error.what();
    }
    co_return false;
}

QCoro::Task<std::optional<QByteArray>> DesktopMedia::thumbnail(QString path, int width,
                                                               int height) {
    try {
        engine::EncodableMap arguments;
        arguments.insert(names::kPath, path);
        arguments.insert(names::kWidth, width);
        arguments.insert(names::kHeight, height);
        const engine::EncodableValue answer =
            co_await _call(names::kThumbnail, std::move(arguments));
        // An answer without bytes gives none, just as a failed call does, so callers cannot tell
        // the two apart.
        if (const QByteArray* bytes = answer.asBytes()) {
            co_return QByteArray(*bytes);
        }
    } catch (const std::exception& error) {
        qCDebug(lcMedia) << "No thumbnail of" << path << error.what();
    }
    co_return std::nullopt;
}

QCoro::Task<void> DesktopMedia::setFullscreen(bool on) {
    if (!active() || on == _state().fullscreen) {
        co_return;
    }
    // Set before the wait, so a repeat of the same request in the meantime is dropped and the
    // opposite one goes through.
    _state().fullscreen = on;
    try {
        engine::EncodableMap arguments;
        arguments.insert(names::kOn, on);
        co_await _call(names::kSetFullscreen, std::move(arguments));
    } catch (const std::exception& error) {
        qCInfo(lcMedia) << "Full screen request failed:" << error.what();
    }
}

void DesktopMedia::openRecycleBin() {
    const QUrl trash(QStringLiteral("trash:///"));
    const auto& opener = _state().urlOpener;
    const bool opened = opener ? opener(trash) : QDesktopServices::openUrl(trash);
    if (!opened) {
        qCInfo(lcMedia) << "Could not open the trash";
    }
}

QCoro::Task<std::optional<QString>> DesktopMedia::pickFolder() {
    return _pick(true);
}

QCoro::Task<std::optional<QString>> DesktopMedia::pickFile(FilePickerOptions options) {
    return _pick(false, std::move(options));
}

// ---- cache and seams ---------------------------------------------------------------------

std::shared_ptr<ProbeCache> DesktopMedia::probeCache() {
    // Callers keep the shared pointer across their waits, so a cache that is replaced meanwhile
    // lives until its last user is done.
    MediaState& state = _state();
    if (!state.cache) {
        state.cache = std::make_shared<ProbeCache>(_cacheFile());
    }
    return state.cache;
}

void DesktopMedia::resetForTesting() {
    // The handler goes first: a call from the host after the deletion would otherwise quietly
    // create a new state.
    if (_statePointer && _statePointer->handlerInstalled && _statePointer->messenger) {
        engine::MethodChannel(*_statePointer->messenger, names::kChannel).setMethodCallHandler({});
    }
    // The pointer is cleared before the object is destroyed, so code reached from its destructors
    // does not find a half-destroyed state.
    delete std::exchange(_statePointer, nullptr);
}

void DesktopMedia::setActiveForTesting(std::optional<bool> active) {
    // None returns to the environment check.
    _state().activeOverride = active;
}

void DesktopMedia::setClockForTesting(std::function<qint64()> nowMs) {
    // An empty function brings back the monotonic clock. Its readings are unrelated to those of a
    // test clock, so scans finished before the switch get a meaningless age.
    _state().clock = std::move(nowMs);
}

void DesktopMedia::setCacheFolderForTesting(std::optional<QString> folder) {
    _state().cacheFolderOverride = std::move(folder);
    // The cache received its file name when it was made, so it must be made again for the new
    // folder to count.
    _state().cache.reset();
}

void DesktopMedia::setProbeTimeLimitForTesting(std::chrono::milliseconds limit) {
    _state().probeTimeLimit = limit;
}

void DesktopMedia::setWalkObserverForTesting(std::function<void(const QString&)> observer) {
    // A scan copies the observer when it sets up its walk, so a change reaches later walks only.
    _state().walkObserver = std::move(observer);
}

void DesktopMedia::setUrlOpenerForTesting(std::function<bool(const QUrl&)> opener) {
    _state().urlOpener = std::move(opener);
}

void DesktopMedia::setPickersForTesting(std::shared_ptr<Pickers> pickers) {
    // Null brings back the standard pickers at the next use. A picker that is already open stays
    // with the object it was started on.
    _state().pickers = std::move(pickers);
}
