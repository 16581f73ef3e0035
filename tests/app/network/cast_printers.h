/*
 * Prints ChromecastDevice and CastMessage values as one line of text, through PrintTo overloads
 * that GoogleTest picks by argument type, so a failed comparison shows names, addresses and
 * payloads instead of raw bytes.
 */
#pragma once

// Readable GoogleTest output for the Chromecast value types.

#include "app/network/cast_message.h"
#include "app/network/chromecast_device.h"

#include <ostream>

inline void PrintTo(const ChromecastDevice& device, std::ostream* out) {
    *out << '{' << device.name.toStdString() << " @ " << device.address.toStdString() << ':'
         << device.port << '}';
}

inline void PrintTo(const CastMessage& message, std::ostream* out) {
    *out << '{' << message.sourceId.toStdString() << " -> " << message.destinationId.toStdString()
         << " on " << message.ns.toStdString() << ": " << message.payload.dump() << '}';
}
