/*
 * Holds the one definition of lcHome, which the header only declares.
 */
#include "app/library/home/home_logging.h"

Q_LOGGING_CATEGORY(lcHome, "vexalune.home")
