#pragma once

// One device element of a UPnP description: its name, its identifier (the UDN, else the
// description URL, which the network tab pins servers by) and the two services Vexalune drives.
// Every device the parser makes has at least one of them. Plain value; any thread.

#include "app/network/upnp_service.h"

#include <QString>

#include <optional>

struct UpnpDevice {
    QString name;
    QString udn;
    std::optional<UpnpService> contentDirectory;
    std::optional<UpnpService> avTransport;

    // The host of the content directory's control URL, else of the AV transport's, else none.
    std::optional<QString> host() const;

    bool operator==(const UpnpDevice&) const = default;
};
