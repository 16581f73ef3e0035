/*
 * Defines the one logging category that music code passes to Qt's logging macros.
 */
#include "app/music/music_logging.h"

Q_LOGGING_CATEGORY(lcMusic, "vexalune.music")
