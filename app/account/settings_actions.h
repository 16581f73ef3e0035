#pragma once

// Routines the settings screen shares with the Me tab: the theme choice and its labels, the
// choice dialog both use (the theme, the tap-seek step, the hold speed), and the trash. Static;
// UI thread.

#include "app/look/app_theme_mode.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class SettingsActions {
public:
    // "Follow system", "Light", "Dark" or "Black (AMOLED)".
    static QString themeLabel(AppThemeMode mode);
    // The number and "x", a whole number without a fraction part: 1.5x, 2x, 3x.
    static QString speedLabel(double speed);

    // A glass dialog with the title and one row per label, the one at `current` checked: the
    // index tapped, or none when the dialog was closed without a choice.
    static QCoro::Task<std::optional<int>> choose(QString title, QStringList labels, int current);
    // Asks for the theme and applies (and stores) the choice.
    static QCoro::Task<void> pickTheme();
    // Opens this desktop's Trash in the file manager.
    static void openRecycleBin();

    // Replaces the choice dialog (tests of the routines without a window); empty restores it.
    using Chooser =
        std::function<QCoro::Task<std::optional<int>>(QString title, QStringList labels, int)>;
    static void setChooserForTesting(Chooser chooser);
};
