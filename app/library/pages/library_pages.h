#pragma once

// The library's pages that other screens open from QML: "Folders on this PC" (the desktop
// folders page, offered only on the desktop road). Stateless; the QML singleton; UI thread.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class LibraryPages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The desktop road (DesktopMedia::active): the desktop folders page exists.
    Q_PROPERTY(bool desktop READ desktop CONSTANT FINAL)

public:
    explicit LibraryPages(QObject* parent = nullptr) : QObject(parent) {}

    bool desktop() const;
    // Pushes the desktop folders page without waiting for it to close.
    Q_INVOKABLE void openDesktopFolders();
};
