/*
 * Defines the media server's logging category once for its users to share.
 */
#include "app/network/media_server_logging.h"

Q_LOGGING_CATEGORY(lcMediaServer, "vexalune.mediaserver")
