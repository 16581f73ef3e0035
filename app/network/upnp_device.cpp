/*
 * Derives a device's host from its control URLs on each call, storing nothing.
 */
#include "app/network/upnp_device.h"

std::optional<QString> UpnpDevice::host() const {
    if (contentDirectory) {
        return contentDirectory->controlUrl.host();
    }
    if (avTransport) {
        return avTransport->controlUrl.host();
    }
    return std::nullopt;
}
