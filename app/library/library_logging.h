#pragma once

// The logging category of the media library service, the trash service and stream downloads.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLibrary)
