#pragma once

#include <QLoggingCategory>

// The home screen's category ("vexalune.home").
Q_DECLARE_LOGGING_CATEGORY(lcHome)
