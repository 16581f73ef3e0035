#pragma once

// The logging category of the desktop host and its platform stand-ins.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcHost)
