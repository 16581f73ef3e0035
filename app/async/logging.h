#pragma once

// The logging category of the task helpers.

#include <QLoggingCategory>

namespace async {
Q_DECLARE_LOGGING_CATEGORY(lcAsync)
}
