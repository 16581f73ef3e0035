#pragma once

// The limits of the local media server. The defaults are the ones receivers on a LAN get; tests
// shrink them. There is no limit on writing: a paused receiver keeps its connection as long as
// it likes, and costs no thread while it does.

#include <QtGlobal>

#include <chrono>

struct MediaServerLimits {
    // Open connections; one more is closed at once.
    int connections = 32;
    // A request head longer than this is answered with 400.
    qsizetype headBytes = 16 * 1024;
    // A new connection, or a request begun on a kept one, must complete its head within this.
    std::chrono::milliseconds head{30000};
    // A kept connection with no request begun is closed after this.
    std::chrono::milliseconds idle{120000};
};
