#pragma once

// The logging category of UPnP discovery, browsing and renderer control.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUpnp)
