#pragma once

// The logging category of Chromecast discovery and sessions. Payloads are never logged: a LOAD
// carries the media URL with its access token.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCast)
