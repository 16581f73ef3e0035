/*
 * Holds the single definition of lcMedia; a second would break linking.
 */
#include "app/library/scan/media_logging.h"

Q_LOGGING_CATEGORY(lcMedia, "vexalune.media")
