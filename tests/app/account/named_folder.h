#pragma once

// A library folder known only by its id and name, as the hidden folders page lists it; it
// counts one video and hands out none. For the account view tests and the account gallery.

#include "app/models/media_folder.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <utility>

namespace account_testing {

class NamedFolder final : public MediaFolder {
public:
    NamedFolder(QString folderId, QString folderName) {
        id = std::move(folderId);
        name = std::move(folderName);
    }
    QCoro::Task<qsizetype> assetCount() const override { co_return 1; }
    QCoro::Task<QList<MediaAssetPtr>> assets(qsizetype) const override { co_return {}; }
};

} // namespace account_testing
