#pragma once

// The player screen's hold on the shared player of the playback handler. Taking it puts the
// screen's stop routine in the handler's stop slot under a token of its own and readies the
// player for video; giving it back, only while that slot is still the screen's, returns the
// player as the next user expects it and releases the handler. Another user that took the slot
// in between keeps the player as it set it. UI thread.

#include <QtGlobal>

#include <functional>
#include <optional>

class AbstractMediaPlayer;
class PlaybackAudioHandler;

class SharedPlayerLease {
public:
    explicit SharedPlayerLease(PlaybackAudioHandler& handler);

    AbstractMediaPlayer& player() const;
    // Takes the stop slot with the routine (and the skip routines the desktop's media controls
    // call), then asks the player for up to twice the volume, no subtitle files of libmpv's own
    // choosing and a picture that fills its box. Once.
    void take(std::function<void()> onStop, std::function<void()> next = {},
              std::function<void()> previous = {});
    // The token of the stop slot (0 before the take).
    quint64 owner() const { return m_owner; }
    // The stop slot is still this lease's.
    bool held() const;
    // While held: empties the stop slot, resets what the screen changed on the player (the
    // saved rate, if any, comes back) and releases the handler. False when another user holds
    // the player.
    bool giveBack(std::optional<double> savedRate);

private:
    PlaybackAudioHandler* m_handler;
    quint64 m_owner = 0;
};
