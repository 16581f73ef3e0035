#pragma once

// The desktop's stand-in for a share sheet: the files go on the clipboard as a copied file list,
// which file managers, mail programs and chat windows paste as files. The list is offered as
// text/uri-list and in the file managers' copied-files form ("x-special/gnome-copied-files":
// "copy" then one URI per line). Static; UI thread (the clipboard's).

#include <QMimeData>
#include <QStringList>

#include <memory>

class FileClipboard {
public:
    FileClipboard() = delete;

    static inline const QString kCopiedFilesType = QStringLiteral("x-special/gnome-copied-files");

    // The clipboard's content for the files, in order; local paths become file URLs.
    static std::unique_ptr<QMimeData> mimeDataFor(const QStringList& paths);
    // Puts the files on the clipboard; false when there is no clipboard (no GUI application).
    static bool copyFiles(const QStringList& paths);
};
