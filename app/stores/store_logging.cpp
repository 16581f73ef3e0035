/*
 * Defines, once for the program, the category that the header declares.
 */
#include "app/stores/store_logging.h"

Q_LOGGING_CATEGORY(lcStores, "vexalune.stores")
