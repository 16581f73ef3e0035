#pragma once

// The player screen's "Take screenshot" and "Save A-B as a clip": the conditions each needs, the
// work (CaptureService for the picture, the platform's clip service), the progress of the clip
// cut last and the short message of the outcome. Work still running when the screen closes says
// nothing. UI thread.

#include "app/async/alive_guard.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class AbstractMediaPlayer;
struct PlayerScreenServices;

class ScreenCapture {
public:
    struct Hooks {
        // The item's title (the saved file's name).
        std::function<QString()> title;
        // The current item is audio (no screenshot then).
        std::function<bool()> isAudio;
        // The A-B points of the controls.
        std::function<std::optional<std::chrono::milliseconds>()> pointA;
        std::function<std::optional<std::chrono::milliseconds>()> pointB;
        // The local file of a library video, or none (a stream, a file opened from outside).
        std::function<std::optional<QString>()> libraryFile;
        std::function<void(const QString& text)> showMessage;
        // The share of the clip started last that is cut (0 to 1), -1 once it ended.
        std::function<void(double fraction)> clipProgress;
    };

    // The player and the services must outlive the capture.
    ScreenCapture(AbstractMediaPlayer& player, const PlayerScreenServices& services, Hooks hooks);
    ~ScreenCapture();

    void takeScreenshot();
    void saveClip();

private:
    AbstractMediaPlayer& m_player;
    const PlayerScreenServices& m_services;
    Hooks m_hooks;
    int m_lastClip = 0;        // counts the clips started
    async::AliveGuard m_alive; // last: dies first
};
