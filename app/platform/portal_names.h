#pragma once

// Names of the desktop portal's settings interface (xdg-desktop-portal) and the appearance key.

#include <QString>

namespace portal_names {

inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
inline const QString readMethod = QStringLiteral("Read");
inline const QString settingChangedSignal = QStringLiteral("SettingChanged");
inline const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
inline const QString colorSchemeKey = QStringLiteral("color-scheme");

// Values of "color-scheme".
inline constexpr uint noPreference = 0;
inline constexpr uint preferDark = 1;
inline constexpr uint preferLight = 2;

} // namespace portal_names
