#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The user's theme choice. `Black` is the dark theme on a pure black backdrop. QML sees the
// values as AppThemeMode.System, .Light, .Dark and .Black.
namespace AppThemeModes {
Q_NAMESPACE
QML_NAMED_ELEMENT(AppThemeMode)

enum class AppThemeMode { System, Light, Dark, Black };
Q_ENUM_NS(AppThemeMode)

// The stored name: "system", "light", "dark" or "black".
QString name(AppThemeMode mode);
// The mode with exactly that name (letter case included), if any.
std::optional<AppThemeMode> fromName(const QString& name);

} // namespace AppThemeModes

using AppThemeMode = AppThemeModes::AppThemeMode;
