#pragma once

// The application's media source on the desktop and its side of the desktop channel.
//
// DesktopMedia finds the video and audio files of the folders the user chose (or of the known
// folders), describes them through the host's "probe" and the probe cache as DesktopAsset and
// DesktopFolder objects, and answers the library's questions: all videos, all songs, videos by
// folder, sizes, one asset by path, deletion to the trash. It keeps the launch files and the
// lists a second launch forwards, and passes thumbnail, reveal and full-screen requests on to
// the host.
//
// Owns (static, for the process): the launch files, the opened-files stream, the path index of
// every scanned asset, the last scan of each kind, the known folders once obtained, the last
// full-screen wish, the probe cache and the pickers. Everything runs on the UI thread's event loop
// except the folder walk, the cache's file work and the building of the assets, which run on
// background workers with copies of their inputs and hand back their results whole.
//
// Paths are compared exactly after QDir::cleanPath (Linux file names are case-sensitive).
// Channel calls that fail give neutral values; none of them is retried. A probe call that gets
// no answer within the probe time limit counts as failed, so a lost reply never hangs a scan.

#include "app/library/scan/desktop_asset.h"
#include "app/library/scan/desktop_folder.h"
#include "app/platform/pickers.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace engine {
class BinaryMessenger;
}
class OpenedFiles;
class ProbeCache;

class DesktopMedia {
public:
    DesktopMedia() = delete;

    // A running scan is shared by every caller; a finished one is reused for this long after it
    // finished.
    static constexpr std::chrono::milliseconds kScanReuse{5000};
    // How long one "probe" batch may take before it counts as failed.
    static constexpr std::chrono::milliseconds kProbeTimeLimit{120000};

    // True unless the environment holds "UI_TEST"; selects the desktop road everywhere.
    static bool active();

    // Start-up: keeps the messenger (also for the phone channels), and on the desktop road keeps
    // the arguments that are not empty and do not begin with "--" as launch files (made absolute
    // against the working folder) and installs the desktop channel's handler, once.
    static void init(const QStringList& arguments, engine::BinaryMessenger& messenger);

    // The messenger given to init, or nullptr before it.
    static engine::BinaryMessenger* messenger();

    // The launch files, handed out once: later calls give an empty list.
    static QStringList takeLaunchFiles();
    // The launch files not yet handed out, left in place.
    static QStringList launchFiles();

    // The lists of paths forwarded by a second launch, kept until somebody listens.
    static OpenedFiles& opened();

    // The lower-cased text after the last "." anywhere in the path; empty when there is none.
    static QString extensionOf(const QString& path);
    static bool isAudioPath(const QString& path);
    static bool isVideoPath(const QString& path);
    static const QSet<QString>& audioExtensions();
    static const QSet<QString>& videoExtensions();

    // The one form in which paths are compared: QDir::cleanPath, case kept.
    static QString pathKey(const QString& path);

    // The host's known folders ("videos", "music", "downloads", "pictures"), asked once per
    // process; when the call fails, the folders Videos, Music and Downloads of $HOME.
    static QCoro::Task<QMap<QString, QString>> knownFolders();

    // The folders of one kind: the stored list when there is one (also when empty), else the
    // known music folder, or the known videos and downloads folders. A stored value that is not a
    // list reads as an empty list.
    static QCoro::Task<QStringList> folders(bool music);
    // Stores the folders of one kind (a stored value that was not a list is kept aside under the
    // key + ".damaged") and forgets both kinds' scans. Fails with PreferenceWriteError, forgetting
    // nothing, when the store refuses the write.
    static QCoro::Task<void> setFolders(QStringList paths, bool music);

    // The scan of one kind, newest first. Fails only when something unexpected went wrong.
    static QCoro::Task<QList<DesktopAssetPtr>> videos();
    static QCoro::Task<QList<DesktopAssetPtr>> songs();
    // The videos grouped by folder, the folders sorted by lower-cased name.
    static QCoro::Task<QList<DesktopFolderPtr>> videoFolders();
    // Every video's size in bytes by its id.
    static QCoro::Task<QHash<QString, qint64>> videoSizes();

    // The indexed asset of the path, else one made now from the file (probing it when needed;
    // not indexed), else null when there is no file.
    static QCoro::Task<DesktopAssetPtr> assetAt(QString path);
    // The indexed asset of the path without touching the disk, or null.
    static DesktopAssetPtr indexedAsset(const QString& path);

    // Moves the files to the trash through the host; answers the paths that are gone (empty when
    // the call failed) and, when there are any, drops them from the index and forgets the scans.
    // A scan that is still running leaves them out of the index and of its answer as well.
    static QCoro::Task<QStringList> recycle(QStringList paths);
    // Forgets both kinds' scans, so the next asks walk the folders again (files were restored,
    // moved, copied or renamed).
    static void forgetScans();
    // Files were moved or renamed (old path -> new path): the probe cache follows them and the
    // scans are forgotten.
    static QCoro::Task<void> carryMoved(QHash<QString, QString> moves);
    // How long a "reveal" may take to answer (the file manager's own wait included).
    static constexpr std::chrono::milliseconds kRevealTimeLimit{10000};

    // Shows the file in the file manager, else opens its folder; answers whether either worked
    // (false when the host could not, failed or did not answer in time).
    static QCoro::Task<bool> reveal(QString path);
    // The host's progress of a clip: "clipProgress" calls under the job number given to
    // "trimVideo", the clip's milliseconds written and its length. Told to the job's listener on
    // the UI thread until an empty one is set for the job.
    using ClipProgress = std::function<void(qint64 doneMs, qint64 totalMs)>;
    static void setClipProgress(qint64 job, ClipProgress progress);
    // The host's JPEG thumbnail of the file, or none.
    static QCoro::Task<std::optional<QByteArray>> thumbnail(QString path, int width, int height);
    // Asks the host for full screen on or off, only on the desktop road and only when the wish
    // changes (the first wish is compared with "off"); failures are ignored.
    static QCoro::Task<void> setFullscreen(bool on);
    // Opens the trash in the file manager ("trash:///") without waiting; failures are ignored.
    static void openRecycleBin();

    // The pickers. One is open at a time: a pickFolder or pickFile while one is open answers none
    // at once and shows nothing, so a second activation never stacks a second dialog behind the
    // first.
    // The platform's folder picker with no options: the chosen folder's path, or none when the
    // user cancelled or the picker failed (logged).
    static QCoro::Task<std::optional<QString>> pickFolder();
    // The platform's file picker for one file, opened with the options (by default in the home
    // folder, every file listed): its path, or none on cancel or failure.
    static QCoro::Task<std::optional<QString>> pickFile(FilePickerOptions options = {});

    // ---- test seams ----
    // Forgets every static state (the handler is removed from the messenger) and every seam.
    // Call only when no operation is running.
    static void resetForTesting();
    // Overrides active(); nullopt restores the environment's answer.
    static void setActiveForTesting(std::optional<bool> active);
    // Replaces the monotonic clock (milliseconds) used for the scan reuse.
    static void setClockForTesting(std::function<qint64()> nowMs);
    // Puts the probe cache file into this folder instead of the application-support folder; an
    // empty text keeps the cache in memory only.
    static void setCacheFolderForTesting(std::optional<QString> folder);
    static void setProbeTimeLimitForTesting(std::chrono::milliseconds limit);
    // Called on the walk's worker after each directory was listed (see FolderWalk).
    static void setWalkObserverForTesting(std::function<void(const QString&)> observer);
    // Replaces the URL launcher of openRecycleBin.
    static void setUrlOpenerForTesting(std::function<bool(const QUrl&)> opener);
    // Replaces the pickers (by default the window's Qt Quick dialogs, QuickPickers); null
    // restores them.
    static void setPickersForTesting(std::shared_ptr<Pickers> pickers);
    // The probe cache (created at first use).
    static std::shared_ptr<ProbeCache> probeCache();
};
