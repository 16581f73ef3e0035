#pragma once

// The program's pickers: Qt Quick Dialogs' FolderDialog and FileDialog (the desktop's own dialog
// where the platform theme offers one, else Qt's dialog drawn in the window), made by the
// window's PickerHost and shown over its window. The chosen URL becomes a path through
// QUrl::toLocalFile. A dialog Qt draws takes the colours of the host's dialogPalette. Whatever
// keeps a dialog from showing (no host, no window, no dialogs module,
// a dialog that will not open) answers none at once and is logged, so a caller never waits on a
// dialog that does not exist. Opening one picker at a time is the caller's rule (DesktopMedia).
// UI thread; the object must outlive the calls it is running.

#include "app/platform/picker_host.h"
#include "app/platform/pickers.h"

#include <QUrl>

class QuickPickers : public Pickers {
public:
    QCoro::Task<std::optional<QString>> pickFolder() override;
    QCoro::Task<std::optional<QString>> pickFile(FilePickerOptions options) override;

    // The path of a chosen URL: its local file, cleaned (QDir::cleanPath); none for an empty URL
    // or one that names no local file.
    static std::optional<QString> pathOf(const QUrl& chosen);

private:
    static QCoro::Task<std::optional<QString>> pick(PickerHost::Kind kind,
                                                    FilePickerOptions options);
};
