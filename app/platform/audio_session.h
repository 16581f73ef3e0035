#pragma once

// The system's audio session of a phone build: focus, interruptions and unplugged headphones.
// The desktop has none, so nothing implements it there; the playback handler then gets no
// interruption or noisy pauses. UI thread.

#include <QObject>

class AudioSession : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~AudioSession() override = default;

    // Asks the system to make the session active (playing starts) or inactive (released).
    virtual void setActive(bool active) = 0;

Q_SIGNALS:
    // An interruption began or ended (a call, another app's audio).
    void interruption();
    // The output became noisy (headphones unplugged).
    void becomingNoisy();
};
