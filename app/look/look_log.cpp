/*
 * Defines the category object behind lcLook, which the header only declares.
 */
#include "app/look/look_log.h"

Q_LOGGING_CATEGORY(lcLook, "vexalune.look")
