#pragma once

// The player screen's keyboard shortcuts carried out: the action the key table picks for a key
// runs on the screen through its hooks; the seek keys move by the "tapSec" setting as it stands
// at the press, and the play, pause and seek keys show the controls briefly. UI thread.

#include <chrono>
#include <functional>

class ScreenKeys {
public:
    struct Hooks {
        // Whether the screen is full screen now (Escape is bound only then).
        std::function<bool()> fullscreen;
        std::function<void()> playPause;
        std::function<void(std::chrono::milliseconds by)> seekBy;
        std::function<void()> showControlsBriefly;
        std::function<void()> next;
        std::function<void()> previous;
        std::function<void()> toggleFullscreen;
        std::function<void()> toggleMute;
    };

    explicit ScreenKeys(Hooks hooks);

    // The key (a Qt::Key) with its modifiers (Qt::KeyboardModifiers): true when it acted.
    bool handle(int key, int modifiers) const;

private:
    Hooks m_hooks;
};
