/*
 * Defines the category under the name that logging rules filter by.
 */
#include "app/player/subtitle_log.h"

Q_LOGGING_CATEGORY(lcSubtitles, "vexalune.player.subtitles")
