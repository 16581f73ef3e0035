/*
 * Defines the category under the name that Qt's logging rules match.
 */
#include "app/network/upnp_logging.h"

Q_LOGGING_CATEGORY(lcUpnp, "vexalune.upnp")
