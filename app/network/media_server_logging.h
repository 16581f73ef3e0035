#pragma once

// The logging category of the local media server. Request paths are never logged: they carry
// the token that opens the served file to anyone on the LAN.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMediaServer)
