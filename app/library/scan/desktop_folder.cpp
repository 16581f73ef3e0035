/*
 * Holds a folder's ready-made list of assets and answers count and content from memory, without
 * touching the disk.
 */
#include "app/library/scan/desktop_folder.h"

#include <algorithm>

DesktopFolderPtr DesktopFolder::make(const QString& path, QList<DesktopAssetPtr> assets) {
    auto folder = std::make_shared<DesktopFolder>();
    folder->id = path;
    const qsizetype slash = path.lastIndexOf(u'/');
    folder->name = path.mid(slash + 1);
    if (folder->name.isEmpty()) {
        folder->name = path; // the root folder "/"
    }
    folder->assetList = std::move(assets);
    return folder;
}

QCoro::Task<qsizetype> DesktopFolder::assetCount() const {
    co_return assetList.size();
}

QCoro::Task<QList<MediaAssetPtr>> DesktopFolder::assets(qsizetype count) const {
    QList<MediaAssetPtr> result;
    // A negative count gives an empty list and one beyond the end gives the whole list, so the
    // loop stays within bounds.
    const qsizetype n = std::clamp<qsizetype>(count, 0, assetList.size());
    result.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        result.append(assetList[i]);
    }
    co_return result;
}
