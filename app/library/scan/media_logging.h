#pragma once

// The logging category of the desktop media source and the opened-file routing.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMedia)
