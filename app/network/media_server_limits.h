#pragma once

// The limits of the local media server. The defaults are the ones receivers on a LAN get; tests
// shrink them. There is no limit on writing: a paused receiver keeps its connection as long as
// it likes, and costs no thread while it does.

#include <QtGlobal>

#include <chrono>

struct MediaServerLimits {
    // Open connections. While all are taken the server accepts no more (the kernel queues them)
    // and cuts those that have not shown the token for `untrustedGrace` to make room.
    int connections = 32;
    // A request head longer than this is answered with 400.
    qsizetype headBytes = 16 * 1024;
    // A new connection must complete its first head within this: until it has sent a request
    // with the token, anyone on the LAN may be holding the slot.
    std::chrono::milliseconds firstHead{5000};
    // A request begun on a connection that has shown the token must complete its head within
    // this.
    std::chrono::milliseconds head{30000};
    // A kept connection with no request begun is closed after this.
    std::chrono::milliseconds idle{120000};
    // How long a connection without the token keeps its slot once every slot is taken; a
    // receiver sends its request at once, so this only ever cuts clients that hold slots.
    std::chrono::milliseconds untrustedGrace{500};
};
