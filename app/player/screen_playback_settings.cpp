/*
 * Carries repeat and speed between PlayerPrefs and the player. applyLoop() reads the copy in
 * m_repeat, so loadRepeat() must run before applyToPlayer(), or the player gets the loop for the
 * default, off.
 */
#include "app/player/screen_playback_settings.h"

#include "app/platform/abstract_media_player.h"
#include "app/player/player_requests.h"

using player_requests::fireAndForget;

ScreenPlaybackSettings::ScreenPlaybackSettings(AbstractMediaPlayer& player,
                                               std::function<bool()> ownsRate)
    : m_player(player), m_ownsRate(std::move(ownsRate)) {}

void ScreenPlaybackSettings::loadRepeat() {
    m_repeat = PlayerPrefs::repeat;
}

void ScreenPlaybackSettings::applyToPlayer() {
    fireAndForget(m_player.setRate(PlayerPrefs::speed), "player rate");
    applyLoop();
}

void ScreenPlaybackSettings::setRepeat(PlayRepeat repeat) {
    m_repeat = repeat;
    PlayerPrefs::repeat = repeat;
    fireAndForget(PlayerPrefs::save(), "player prefs save");
    applyLoop();
}

// The equality test keeps the stored speed from being saved again when the player reports it back:
// with 1.5 stored, a report of 1.5 is ignored and 1.25 is saved.
void ScreenPlaybackSettings::rateReported(double rate) {
    // The rate of another owner (music, a newer screen) is not the video speed setting.
    if (!m_ownsRate() || rate == PlayerPrefs::speed) {
        return;
    }
    PlayerPrefs::speed = rate;
    fireAndForget(PlayerPrefs::save(), "player prefs save");
}

void ScreenPlaybackSettings::applyLoop() {
    // Modes other than one send None, which also ends an earlier file loop.
    fireAndForget(m_player.setLoop(m_repeat == PlayRepeat::one ? LoopMode::File : LoopMode::None),
                  "player loop");
}
