#pragma once

// Turns what the system hands the application from outside into play items: the files named on
// the command line, the files a second launch forwards and, on the phone road, what another
// application sends through the intent channels. Static; UI thread.

#include "app/models/play_item.h"

#include "engine/encodable_value.h"

#include <qcoro/qcorotask.h>

#include <QStringList>

#include <memory>
#include <optional>

class OpenedItems;

class IntentService {
public:
    IntentService() = delete;

    // The item of the launch: on the desktop from DesktopMedia's launch files, which are handed
    // out once; on the phone road from "takeLaunchMedia" on "vexalune/intent". None when there
    // is nothing playable or the call fails.
    static QCoro::Task<std::optional<PlayItem>> takeLaunchMedia();

    // A new stream of the items opened from now on (lists without a playable path are dropped).
    static std::unique_ptr<OpenedItems> opened();

    // The item of a phone launch or open map ("title", "text", "uri", "mime"), or none.
    static std::optional<PlayItem> itemFrom(const engine::EncodableValue& map);

    // The first path with a known audio or video extension (the audio set tested first), as an
    // item for its file address titled with the file name; none when no path matches.
    static std::optional<PlayItem> fromPaths(const QStringList& paths);
};
