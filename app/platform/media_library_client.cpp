/*
 * Selects which media-library client callers reach: the installed one, or a shared fallback that
 * refuses every request.
 */
#include "app/platform/media_library_client.h"

namespace {

class UnavailableMediaLibraryClient final : public MediaLibraryClient {
public:
    // None of these overrides is a coroutine, so the exception leaves the call itself, before
    // there is a task to await.
    QCoro::Task<bool> requestAccess(MediaKind) override { throw MediaLibraryUnavailableError(); }
    QCoro::Task<QList<MediaFolderPtr>> folders(MediaKind, bool) override {
        throw MediaLibraryUnavailableError();
    }
    QCoro::Task<MediaAssetPtr> assetById(QString) override { throw MediaLibraryUnavailableError(); }
    QCoro::Task<QStringList> deleteAssets(QStringList) override {
        throw MediaLibraryUnavailableError();
    }
};

UnavailableMediaLibraryClient& standIn() {
    static UnavailableMediaLibraryClient client;
    return client;
}

// Non-owning: an installed client must stay alive until it is replaced or reset with nullptr,
// otherwise instance() returns a dangling reference.
MediaLibraryClient* installed = nullptr;

} // namespace

MediaLibraryUnavailableError::MediaLibraryUnavailableError()
    : std::runtime_error("the media library of the phone platform is not available") {}

MediaLibraryClient::~MediaLibraryClient() = default;

MediaLibraryClient& MediaLibraryClient::instance() {
    return installed != nullptr ? *installed : standIn();
}

void MediaLibraryClient::setInstance(MediaLibraryClient* client) {
    installed = client;
}
