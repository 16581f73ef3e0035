#pragma once

// The logging category of music: the library, its stores and the controller.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMusic)
