/*
 * Defines lcLibrary, which Qt's logging rules filter by its category name.
 */
#include "app/library/library_logging.h"

Q_LOGGING_CATEGORY(lcLibrary, "vexalune.library")
