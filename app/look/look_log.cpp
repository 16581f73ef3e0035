#include "app/widgets/widgets_log.h"

Q_LOGGING_CATEGORY(lcWidgets, "vexalune.widgets")
