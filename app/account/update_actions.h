#pragma once

// The update check's user side, shared by the home screen and the Me tab: checking at once with
// messages, and the update dialog (a plain Qt Quick Controls Dialog over the window's popup
// host, not a glass one). Static; UI thread.

#include "app/account/update_info.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>

class UpdateActions {
public:
    static constexpr std::chrono::milliseconds kCheckingDuration{15000};

    // Shows "Checking for updates…", checks, takes that message away and tells the outcome while
    // the calling screen still exists: the dialog for an available update (whatever was put off).
    static QCoro::Task<void> checkForUpdatesNow(QPointer<QObject> context);
    // Shows the dialog until it closes. "Later" puts the build off only when `fromLaunch` is set;
    // "Download" opens the download without waiting for it. Closing it otherwise stores nothing.
    // Nothing shows when the window has no popup host.
    static QCoro::Task<void> showUpdateDialog(UpdateInfo info, bool fromLaunch = false);
};
