#pragma once

// The platform's file and folder pickers as the application sees them: each call shows one
// picker and answers the chosen path, or none when the user cancelled or no picker could be
// shown. The program's pickers are QuickPickers; tests give a fake. Implementations may also
// fail by throwing; DesktopMedia, their one caller, turns that into none. UI thread.

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <optional>

// Where a file picker opens and what it lists.
struct FilePickerOptions {
    QString folder;          // empty: the home folder
    QStringList nameFilters; // "Label (*.ext)" texts, the first one chosen; empty: every file

    bool operator==(const FilePickerOptions&) const = default;
};

class Pickers {
public:
    virtual ~Pickers() = default;

    // A folder, with no options.
    virtual QCoro::Task<std::optional<QString>> pickFolder() = 0;
    // One existing file.
    virtual QCoro::Task<std::optional<QString>> pickFile(FilePickerOptions options) = 0;
};
