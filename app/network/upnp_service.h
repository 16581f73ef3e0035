#pragma once

// One service of a UPnP device: its type URN exactly as the description writes it and the
// absolute URL its SOAP actions are posted to. Plain value; any thread.

#include <QString>
#include <QUrl>

struct UpnpService {
    QString serviceType;
    QUrl controlUrl;

    bool operator==(const UpnpService&) const = default;
};
