/*
 * Turns a theme mode into its stored name and back, with both directions searching the same table
 * so that they cannot disagree.
 */
#include "app/look/app_theme_mode.h"

#include <array>
#include <utility>

namespace AppThemeModes {
namespace {
const std::array<std::pair<AppThemeMode, QString>, 4>& names() {
    // Built on the first call and kept from then on, so handing out a reference is sound.
    static const std::array<std::pair<AppThemeMode, QString>, 4> table = {{
        {AppThemeMode::System, QStringLiteral("system")},
        {AppThemeMode::Light, QStringLiteral("light")},
        {AppThemeMode::Dark, QStringLiteral("dark")},
        {AppThemeMode::Black, QStringLiteral("black")},
    }};
    return table;
}
} // namespace

QString name(AppThemeMode mode) {
    for (const auto& [value, text] : names()) {
        if (value == mode) {
            return text;
        }
    }
    // A value outside the table, such as a bad cast, gives a null string.
    return {};
}

std::optional<AppThemeMode> fromName(const QString& name) {
    for (const auto& [value, text] : names()) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace AppThemeModes
