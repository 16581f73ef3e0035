/*
 * Defines the logging category whose string name filter rules match.
 */
#include "app/player/player_log.h"

Q_LOGGING_CATEGORY(lcPlayerScreen, "vexalune.player.screen")
