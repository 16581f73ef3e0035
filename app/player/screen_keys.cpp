/*
 * Turns a key press into calls on the screen that owns it. The key, its modifiers and the
 * full-screen state of the moment go to PlayerKeyTable, and the action it returns decides which
 * hooks run. The hooks are called without a test for empty, so each one must be set.
 */
#include "app/player/screen_keys.h"

#include "app/player/player_key_table.h"
#include "app/player/player_prefs.h"

ScreenKeys::ScreenKeys(Hooks hooks) : m_hooks(std::move(hooks)) {}

bool ScreenKeys::handle(int key, int modifiers) const {
    // Whole seconds convert to milliseconds without loss: a tapSec of 10 gives a step of 10000 ms,
    // negated for a seek back.
    const std::chrono::milliseconds step = std::chrono::seconds(PlayerPrefs::tapSec);
    switch (PlayerKeyTable::actionFor(key, modifiers, m_hooks.fullscreen())) {
    case PlayerKeyTable::Action::None:
        return false;
    case PlayerKeyTable::Action::PlayPause:
        m_hooks.playPause();
        m_hooks.showControlsBriefly();
        return true;
    case PlayerKeyTable::Action::ShowControls:
        m_hooks.showControlsBriefly();
        return true;
    case PlayerKeyTable::Action::SeekBack:
        m_hooks.seekBy(-step);
        m_hooks.showControlsBriefly();
        return true;
    case PlayerKeyTable::Action::SeekForward:
        m_hooks.seekBy(step);
        m_hooks.showControlsBriefly();
        return true;
    case PlayerKeyTable::Action::Next:
        m_hooks.next();
        return true;
    case PlayerKeyTable::Action::Previous:
        m_hooks.previous();
        return true;
    case PlayerKeyTable::Action::ToggleFullscreen:
        m_hooks.toggleFullscreen();
        return true;
    case PlayerKeyTable::Action::ToggleMute:
        m_hooks.toggleMute();
        return true;
    }
    return false;
}
