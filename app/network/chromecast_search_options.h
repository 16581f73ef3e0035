#pragma once

// How an mDNS search for Cast receivers is sent and how long it listens. The defaults are the
// search on a LAN: three sends to the mDNS group 250 ms apart, then 3 s of listening. Tests aim
// it at a unicast responder and shorten the waits; onDevice sees every device the search keeps,
// as it arrives (the cast benchmark times from it).

#include "app/network/cast_names.h"
#include "app/network/chromecast_device.h"

#include <QHostAddress>

#include <chrono>
#include <functional>

struct ChromecastSearchOptions {
    QHostAddress endpoint{CastNames::mdnsGroup};
    quint16 port = CastNames::mdnsPort;
    int sends = 3;
    std::chrono::milliseconds gap{250};
    std::chrono::milliseconds listen{3000};
    std::function<void(const ChromecastDevice&)> onDevice;
};
