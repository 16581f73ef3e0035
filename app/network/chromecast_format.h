#pragma once

// The pure half of Chromecast discovery, written on the bytes: the mDNS question for the Cast
// service type and the reading of PTR, SRV, TXT and A records of an answer into devices. Qt Core
// only (a fuzz target links it without the network); ChromecastDiscovery inherits these, so
// callers name them ChromecastDiscovery::buildQuery and so on. Static, stateless; any thread.

#include "app/network/chromecast_device.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <stdexcept>
#include <utility>

class ChromecastFormat {
public:
    // A packet that cannot be read: a name loop, or a read beyond its end.
    struct FormatError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // The 40-byte PTR question for "_googlecast._tcp.local", asking for a unicast answer.
    static QByteArray buildQuery();

    // The Cast receivers an answer names, in record order; empty on any error in the packet.
    // source is the dotted address the packet came from (the address of a device without an A
    // record for its SRV target).
    static QList<ChromecastDevice> parseResponse(QByteArrayView packet, const QString& source);
    // As parseResponse, but fails with FormatError instead of giving nothing.
    static QList<ChromecastDevice> _parse(QByteArrayView packet, const QString& source);
    // The name at offset (labels joined by ".", compression pointers followed, at most 32 steps)
    // and the offset just after it in the packet. Fails with FormatError.
    static std::pair<QString, qsizetype> _readName(QByteArrayView packet, qsizetype offset);

    // Steps (labels and pointer jumps) a name may take.
    static constexpr int maxNameSteps = 32;
};
