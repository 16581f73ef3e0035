/*
 * Defines the player screen's logging category, which logging rules address by its name.
 */
#include "app/screens/screens_log.h"

Q_LOGGING_CATEGORY(lcPlayerScreen, "vexalune.player.screen")
