/*
 * Defines the logging category that the channel code writes its messages to.
 */
#include "engine/engine_logging.h"

namespace engine {
Q_LOGGING_CATEGORY(lcEngine, "vexalune.engine")
} // namespace engine
