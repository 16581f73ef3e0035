#pragma once

// The time limits of a Chromecast session. The defaults are the ones a receiver on a LAN gets;
// tests shorten them.

#include <chrono>

struct ChromecastSessionLimits {
    // TCP connection and TLS handshake together.
    std::chrono::milliseconds connect{6000};
    // The PING period.
    std::chrono::milliseconds heartbeat{5000};
    // The receiver's status naming the launched application.
    std::chrono::milliseconds launch{12000};
    // The answer to LOAD.
    std::chrono::milliseconds load{20000};
    // Writing STOP out before the socket goes.
    std::chrono::milliseconds stopFlush{2000};
};
