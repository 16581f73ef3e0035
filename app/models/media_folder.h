#pragma once

// The handle of one folder of media files, as the library passes it around: its identifier, its
// name and asynchronous access to its assets. Built once by a media source and never changed
// afterwards, so it is shared as a pointer to const. No thread affinity of its own; the tasks
// run on the thread that awaits them.

#include "app/models/media_asset.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>

#include <memory>

class MediaFolder {
public:
    virtual ~MediaFolder() = default;

    QString id;   // desktop: the folder's full path
    QString name; // the folder's base name

    // The number of assets in the folder.
    virtual QCoro::Task<qsizetype> assetCount() const = 0;

    // The folder's first `count` assets (all of them when it holds fewer), counted from the start.
    virtual QCoro::Task<QList<MediaAssetPtr>> assets(qsizetype count) const = 0;
};

using MediaFolderPtr = std::shared_ptr<const MediaFolder>;
