/*
 * Defines the logging category that the host's messages are written to.
 */
#include "host/platform/host_log.h"

Q_LOGGING_CATEGORY(lcHost, "vexalune.host")
