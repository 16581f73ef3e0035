#pragma once

// The preference keys of the network sources, each exactly as stored. Code and tests use these
// constants only.

#include <QString>

namespace NetworkPreferenceKeys {

// WebDav: JSON array of the saved servers (name, url, user).
inline const QString webDavServers = QStringLiteral("webdav_servers_v1");

} // namespace NetworkPreferenceKeys
