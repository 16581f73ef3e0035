#pragma once

#include <QLoggingCategory>

// The logging category of the shared views ("vexalune.widgets").
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)
