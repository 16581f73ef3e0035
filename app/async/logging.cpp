/*
 * Defines the lcAsync category once for all code that includes its declaration.
 */
#include "app/async/logging.h"

namespace async {
Q_LOGGING_CATEGORY(lcAsync, "vexalune.async")
}
