#pragma once

// The desktop form of MediaFolder: one folder of the desktop video scan with its assets in the
// scan's order (newest first). Immutable once made; shared as a pointer to const.

#include "app/library/scan/desktop_asset.h"
#include "app/models/media_folder.h"

#include <QList>

#include <memory>

class DesktopFolder;
using DesktopFolderPtr = std::shared_ptr<const DesktopFolder>;

class DesktopFolder final : public MediaFolder {
public:
    // id = the folder's path, name = its last component.
    static DesktopFolderPtr make(const QString& path, QList<DesktopAssetPtr> assets);

    QCoro::Task<qsizetype> assetCount() const override;
    QCoro::Task<QList<MediaAssetPtr>> assets(qsizetype count) const override;

    QList<DesktopAssetPtr> assetList;

    // Use make.
    DesktopFolder() = default;
};
