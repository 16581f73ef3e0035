#pragma once

// What the Folders tab hands the folder page (FolderScreen): the folder tapped. The page reads it
// from its `route` property; the push that opened the page owns it until the page closed.
// UI thread.

#include "app/models/media_folder.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class FolderRoute : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Folders tab")
    Q_PROPERTY(QString folderId READ folderId CONSTANT FINAL)
    Q_PROPERTY(QString name READ name CONSTANT FINAL)

public:
    explicit FolderRoute(MediaFolderPtr folder, QObject* parent = nullptr)
        : QObject(parent), m_folder(std::move(folder)) {}

    const MediaFolderPtr& folder() const { return m_folder; }
    QString folderId() const { return m_folder->id; }
    QString name() const { return m_folder->name; }

private:
    MediaFolderPtr m_folder;
};
