#pragma once

// The logging category of the screens' states. Addresses, titles and request headers are never
// logged: they may carry secrets.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlayerScreen)
