#pragma once

// The logging category of the channel library.

#include <QLoggingCategory>

namespace engine {
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
} // namespace engine
