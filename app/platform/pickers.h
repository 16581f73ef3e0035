#pragma once

// The platform's file and folder pickers as the application sees them: each call shows one
// picker and answers the chosen path, or none when the user cancelled or no picker could be
// shown. The program's pickers are QuickPickers; tests give a fake. Implementations may also
// fail by throwing; DesktopMedia, their one caller, turns that into none. UI thread.

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

class Pickers {
public:
    virtual ~Pickers() = default;

    // A folder, with no options.
    virtual QCoro::Task<std::optional<QString>> pickFolder() = 0;
    // One existing file, with no type filter; the picker opens in `folder` when one is given.
    virtual QCoro::Task<std::optional<QString>> pickFile(std::optional<QString> folder) = 0;
};
