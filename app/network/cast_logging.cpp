#include "app/network/cast_logging.h"

// Debug lines are off unless the logging rules turn them on (QT_LOGGING_RULES): peers on the
// LAN decide how many there are.
Q_LOGGING_CATEGORY(lcCast, "vexalune.cast", QtInfoMsg)
