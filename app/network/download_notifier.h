#pragma once

// The desktop notification that tells how a download ended, through
// org.freedesktop.Notifications on the session bus; nothing without a bus or a notification
// server. Fire and forget; UI thread.

#include <QString>

void notifyDesktop(const QString& summary, const QString& body);
