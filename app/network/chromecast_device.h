#pragma once

// A Cast receiver found on the LAN: its friendly name, its IPv4 address in dotted form and its
// Cast port. Plain value; any thread.

#include <QString>

struct ChromecastDevice {
    QString name;
    QString address;
    quint16 port = 0;

    bool operator==(const ChromecastDevice&) const = default;
};
