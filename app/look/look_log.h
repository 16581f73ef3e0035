#pragma once

#include <QLoggingCategory>

// The logging category of the look ("vexalune.look").
Q_DECLARE_LOGGING_CATEGORY(lcLook)
