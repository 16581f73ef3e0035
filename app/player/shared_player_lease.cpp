/*
 * Manages one screen's turn with the player that belongs to the audio handler. take() registers
 * the screen's callbacks under a new owner value and then sets the player up for video; giveBack()
 * puts shared settings back for the next user. Ownership is not stored as a flag: held() asks the
 * handler whether m_owner still holds the stop callbacks. The player calls are started without
 * waiting for their results.
 */
#include "app/player/shared_player_lease.h"

#include "app/async/detach.h"
#include "app/platform/mpv_names.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_requests.h"
#include "app/player/player_screen_names.h"

using player_requests::fireAndForget;
using player_requests::mpvSet;

// The handler is kept as a plain pointer and not owned, so it must outlive the lease.
SharedPlayerLease::SharedPlayerLease(PlaybackAudioHandler& handler) : m_handler(&handler) {}

AbstractMediaPlayer& SharedPlayerLease::player() const {
    return m_handler->player();
}

void SharedPlayerLease::take(std::function<void()> onStop, std::function<void()> next,
                             std::function<void()> previous) {
    m_owner = PlaybackAudioHandler::newStopOwner();
    m_handler->setOnStop(m_owner, std::move(onStop), std::move(next), std::move(previous));
    AbstractMediaPlayer& p = player();
    // Up to twice the volume, and no subtitle files of libmpv's own choosing.
    async::detach(mpvSet(p, QString::fromLatin1(mpv_names::property::volumeMax),
                         QString::fromLatin1(player_screen_names::volumeMaxValue)),
                  QStringLiteral("player volume-max"));
    async::detach(mpvSet(p, QString::fromLatin1(mpv_names::property::subAuto),
                         QString::fromLatin1(mpv_names::value::no)),
                  QStringLiteral("player sub-auto"));
    // The video item's box has the picture's shape (VideoLayout): libmpv fills it.
    async::detach(mpvSet(p, QString::fromLatin1(mpv_names::property::keepaspect),
                         QString::fromLatin1(mpv_names::value::no)),
                  QStringLiteral("player keepaspect"));
}

bool SharedPlayerLease::held() const {
    return m_handler->holdsStop(m_owner);
}

bool SharedPlayerLease::giveBack(std::optional<double> savedRate) {
    // The test precedes every player call: after another owner has taken over, resetting volume,
    // loop or rate would disturb its playback.
    if (!held()) {
        return false;
    }
    m_handler->clearOnStop(m_owner);
    AbstractMediaPlayer& p = player();
    // Without a saved rate the player's present speed is left alone.
    if (savedRate) {
        fireAndForget(p.setRate(*savedRate), "player rate");
    }
    // take() allows a volume above 100, so the level is brought back to 100 for the next user.
    fireAndForget(p.setVolume(100), "player volume");
    fireAndForget(p.setLoop(LoopMode::None), "player loop");
    async::detach(mpvSet(p, QString::fromLatin1(mpv_names::property::af), QString()),
                  QStringLiteral("player reset"));
    for (const char* name : {mpv_names::property::audioDelay, mpv_names::property::brightness,
                             mpv_names::property::contrast, mpv_names::property::saturation}) {
        async::detach(mpvSet(p, QString::fromLatin1(name), QStringLiteral("0")),
                      QStringLiteral("player reset"));
    }
    // Undoes the setting made in take(), which relied on the video item's box having the picture's
    // shape.
    async::detach(mpvSet(p, QString::fromLatin1(mpv_names::property::keepaspect),
                         QString::fromLatin1(mpv_names::value::yes)),
                  QStringLiteral("player reset"));
    // The release comes last because the resets above still use the handler's player.
    fireAndForget(m_handler->release(), "handler release");
    return true;
}
