#pragma once

// The names of the phone build's intent channels, which nothing answers on the desktop: a
// method channel for the launch item and an event channel of items opened later.

#include <QString>

namespace IntentChannelNames {

inline const QString kChannel = QStringLiteral("vexalune/intent");
inline const QString kEventChannel = QStringLiteral("vexalune/intent_events");

inline const QString kTakeLaunchMedia = QStringLiteral("takeLaunchMedia");
// The event channel's subscription methods.
inline const QString kListen = QStringLiteral("listen");
inline const QString kCancel = QStringLiteral("cancel");

// Keys of a launch or open map.
inline const QString kTitle = QStringLiteral("title");
inline const QString kText = QStringLiteral("text");
inline const QString kUri = QStringLiteral("uri");
inline const QString kMime = QStringLiteral("mime");

} // namespace IntentChannelNames
