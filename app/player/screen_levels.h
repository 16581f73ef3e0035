#pragma once

// The player screen's hold on the application's brightness and the system volume: the black
// layer that stands for the brightness over the picture, the brightness read when the screen
// opens, and the system volume followed while it is open. Closing stops the volume listening and
// gives the brightness back, so nothing calls into a closed screen and no dimmed picture carries
// over to the next one. UI thread.

#include "app/async/alive_guard.h"

#include <QObject>

#include <functional>

struct PlayerScreenServices;

class ScreenLevels : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // The brightness read at the opening (after the layer took it).
        std::function<void(double value)> brightnessRead;
        // Each system volume reported while open.
        std::function<void(double value)> volumeChanged;
    };

    // The services must outlive the levels.
    ScreenLevels(const PlayerScreenServices& services, Hooks hooks, QObject* parent = nullptr);
    ~ScreenLevels() override;

    double dimOpacity() const { return m_dimOpacity; }
    // Reads the brightness and starts following the system volume; once.
    void start();
    // Sets the application's brightness and the layer that stands for it.
    void setBrightness(double value);
    void setVolume(double value);
    // Stops the volume listening and gives the brightness back; once. Only a started screen
    // closes its levels.
    void close();

Q_SIGNALS:
    void dimChanged();

private:
    void stopVolume();
    void setDim(double brightness);

    const PlayerScreenServices& m_services;
    Hooks m_hooks;
    double m_dimOpacity = 0;
    bool m_closed = false;
    std::function<void()> m_stopVolume;
    async::AliveGuard m_alive; // last: dies first
};
