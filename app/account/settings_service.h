#pragma once

// Two application switches of the library: open videos in another program instead of the
// player, and whether the phone build has offered the media-management right. One boolean each,
// written without a queue (one value, no read-modify-write). Static; UI thread. A setter fails
// with PreferenceWriteError when the preferences store refuses the write.

#include <qcoro/qcorotask.h>

class SettingsService {
public:
    // "always_open_externally"; false when absent.
    static bool alwaysOpenExternally();
    static QCoro::Task<void> setAlwaysOpenExternally(bool on);
    // "manage_media_offered"; false when absent.
    static bool manageMediaOffered();
    // Stores true: the offer is made at most once.
    static QCoro::Task<void> setManageMediaOffered();
};
