#include "app/player/launch_preload.h"

#include "app/async/detach.h"
#include "app/library/opened/intent_service.h"
#include "app/library/scan/desktop_media.h"
#include "app/network/stream_progress_store.h"
#include "app/platform/abstract_media_player.h"
#include "app/platform/mpv_names.h"
#include "app/platform/startup_trace.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_loader.h"
#include "app/player/player_requests.h"

std::optional<PlayItem> launch_preload::preloadable() {
    if (!DesktopMedia::active()) {
        return std::nullopt;
    }
    std::optional<PlayItem> item = IntentService::fromPaths(DesktopMedia::launchFiles());
    if (!item || item->isAudio() || !item->uri() || !item->uri()->isLocalFile()) {
        return std::nullopt;
    }
    return item;
}

bool launch_preload::start(PlaybackAudioHandler& handler) {
    const std::optional<PlayItem> item = preloadable();
    if (!item) {
        return false;
    }
    // Where the player page resumes an opened file: its stream progress.
    std::optional<std::chrono::milliseconds> kept;
    if (const std::optional<StreamProgress> record = StreamProgressStore::progressFor(item->id())) {
        kept = PlayerLoader::resumePosition(record->positionMs, record->durationMs);
    }
    AbstractMediaPlayer& player = handler.player();
    // The page asks for this too, but only after the load would have begun.
    async::detach(player_requests::mpvSet(player, QString::fromLatin1(mpv_names::property::subAuto),
                                          QString::fromLatin1(mpv_names::value::no)),
                  QStringLiteral("launch sub-auto"));
    startup_trace::mark("launch preload");
    player.preload(item->uri()->toString(QUrl::FullyEncoded), kept);
    return true;
}
