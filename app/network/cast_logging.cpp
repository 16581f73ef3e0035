#include "app/network/cast_logging.h"

Q_LOGGING_CATEGORY(lcCast, "vexalune.cast")
