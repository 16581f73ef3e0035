#pragma once

// The player screen's keyboard shortcuts: which action a key press asks for. The screen runs the
// action; the table only decides. Stateless.

class PlayerKeyTable {
public:
    enum class Action {
        None, // not the player's key: the press goes on to whoever else takes it
        PlayPause,
        ShowControls,
        SeekBack,    // by the "tapSec" setting
        SeekForward, // by the "tapSec" setting
        Next,
        Previous,
        ToggleFullscreen,
        ToggleMute,
    };

    // The action of a key (a Qt::Key) with its modifiers (Qt::KeyboardModifiers): a press with
    // Ctrl, Alt or Meta held belongs to the window, not the player; Escape is bound only while
    // the screen is full screen (it leaves full screen).
    static Action actionFor(int key, int modifiers, bool fullscreen);
};
