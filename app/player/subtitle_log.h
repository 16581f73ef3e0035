#pragma once

// The logging category of the subtitle files and the online search. Request headers (the API
// key), the key itself and queries are never logged.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSubtitles)
