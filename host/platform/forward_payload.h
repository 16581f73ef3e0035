#pragma once

// The forwarded command line: UTF-16LE code units, each argument followed by exactly one U+0000,
// no further terminator. Pure functions, any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

// The payload of the given arguments (the program path already left out). An empty argument
// contributes only its U+0000; no arguments give an empty payload.
QByteArray buildForwardPayload(const QStringList& arguments);

// The paths of a received payload: floor(size / 2) code units (an odd last byte is ignored),
// split at each U+0000; empty pieces and the code units after the last U+0000 are dropped.
// Unpaired surrogates become U+FFFD.
QStringList parseForwardPayload(QByteArrayView payload);
