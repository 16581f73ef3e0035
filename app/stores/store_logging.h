#pragma once

// The logging category of the video library's stores. Stored values are never logged: stream
// addresses, request headers and PIN material may carry secrets; only key names are.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcStores)
