#pragma once

// The logging category of the network sources. Addresses may carry secrets in their query, and
// request headers carry passwords: neither is logged, only what failed.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcNetwork)
