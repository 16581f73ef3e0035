/*
 * Defines lcHome, which Qt's logging rules filter by its category name.
 */
#include "app/library/home_logging.h"

Q_LOGGING_CATEGORY(lcHome, "vexalune.home")
