#pragma once

// What the host's probe said about one file: the probe keys (engine::desktop_channel) with integer
// or text values, possibly empty. An empty map means the file was probed and nothing is known.

#include <QVariantMap>

using ProbeDetails = QVariantMap;
