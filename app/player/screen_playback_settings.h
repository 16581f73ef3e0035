#pragma once

// The player screen's repeat mode and speed, both shared player settings: the repeat mode read at
// the opening, changed from the menu and stored, with the player's loop following it; the stored
// speed given to the player at the opening, and a rate picked on this screen stored as the speed
// (not one of another owner of the player, nor the hold gesture's). UI thread.

#include "app/player/player_prefs.h"

#include <functional>

class AbstractMediaPlayer;

class ScreenPlaybackSettings {
public:
    // `ownsRate`: whether a rate the player reports now is the user's choice on this screen.
    ScreenPlaybackSettings(AbstractMediaPlayer& player, std::function<bool()> ownsRate);

    PlayRepeat repeat() const { return m_repeat; }
    // Reads the stored repeat mode (the opening).
    void loadRepeat();
    // The stored speed and the repeat mode's loop on the player (the opening).
    void applyToPlayer();
    // Takes the repeat mode, stores it as the shared "repeat" setting and sets the player's loop.
    void setRepeat(PlayRepeat repeat);
    // A rate the player reports: stored as the speed when it is this screen's choice.
    void rateReported(double rate);

private:
    void applyLoop();

    AbstractMediaPlayer& m_player;
    std::function<bool()> m_ownsRate;
    PlayRepeat m_repeat = PlayRepeat::off;
};
