#pragma once

// The user's words for why a WebDAV listing failed. Any thread.

#include "app/network/web_dav_error.h"

#include <QString>

class AppStrings;

QString webDavMessage(const AppStrings& strings, const WebDavException& failure);
