#pragma once

// What the music controller drives of a running cast of the current song: play, pause and stop
// on the receiver. The cast session of the network subsystem stands behind it; tests hand in a
// recording stand-in. UI thread.

#include <qcoro/qcorotask.h>

class MusicCast {
public:
    virtual ~MusicCast() = default;

    virtual QCoro::Task<void> play() = 0;
    virtual QCoro::Task<void> pause() = 0;
    virtual QCoro::Task<void> stop() = 0;
};
