/*
 * Defines the network sources' logging category once for its users to share.
 */
#include "app/network/network_log.h"

Q_LOGGING_CATEGORY(lcNetwork, "vexalune.network")
