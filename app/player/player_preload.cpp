/*
 * Picks out items that can be loaded ahead and starts the handler's shared player on them, with
 * libmpv's automatic subtitle loading switched off first.
 */
#include "app/player/player_preload.h"

#include "app/async/detach.h"
#include "app/platform/abstract_media_player.h"
#include "app/platform/mpv_names.h"
#include "app/platform/startup_trace.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_loader.h"
#include "app/player/player_requests.h"

std::optional<QString> player_preload::location(const PlayItem& item) {
    if (item.isAudio()) {
        return std::nullopt;
    }
    if (item.asset()) {
        // A library item's answer is final: without a known path there is no fallback to its
        // address.
        return item.asset()->knownPath();
    }
    if (item.uri() && item.uri()->isLocalFile()) {
        // Encoded in full, so a space in the file name becomes %20.
        return item.uri()->toString(QUrl::FullyEncoded);
    }
    return std::nullopt;
}

// When there is no location, false is returned before the player is touched.
bool player_preload::start(PlaybackAudioHandler& handler, const PlayItem& item) {
    const std::optional<QString> target = location(item);
    if (!target) {
        return false;
    }
    AbstractMediaPlayer& player = handler.player();
    // The page asks for this too, but only after the load would have begun.
    async::detach(player_requests::mpvSet(player, QString::fromLatin1(mpv_names::property::subAuto),
                                          QString::fromLatin1(mpv_names::value::no)),
                  QStringLiteral("preload sub-auto"));
    startup_trace::mark("player preload");
    player.preload(*target, PlayerLoader::keptPosition(item));
    return true;
}
