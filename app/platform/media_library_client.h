#pragma once

// The phone platform's media-library client, as the library service's phone road uses it:
// access requests, the folders of videos or songs, one asset by id, deletion. The phone build's
// client is not part of this program; the installed client by default is the stand-in whose
// every call fails with MediaLibraryUnavailableError, which is how the phone road behaves on
// this desktop build. Tests install a fake. UI thread.

#include "app/models/media_asset.h"
#include "app/models/media_folder.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// Every call of the stand-in client fails with this.
class MediaLibraryUnavailableError : public std::runtime_error {
public:
    MediaLibraryUnavailableError();
};

class MediaLibraryClient {
public:
    virtual ~MediaLibraryClient();

    // Asks for read and write access to the media of the kind (video or audio); true when it
    // was granted fully or in part.
    virtual QCoro::Task<bool> requestAccess(MediaKind kind) = 0;
    // The folders of media of the kind, ordered by creation date, newest first: with `onlyAll`
    // only the one folder that holds all of them (empty when there is none), otherwise every
    // folder but that one.
    virtual QCoro::Task<QList<MediaFolderPtr>> folders(MediaKind kind, bool onlyAll) = 0;
    // The asset of that id, or null.
    virtual QCoro::Task<MediaAssetPtr> assetById(QString id) = 0;
    // Deletes the assets (the platform may ask the user); the ids deleted.
    virtual QCoro::Task<QStringList> deleteAssets(QStringList ids) = 0;

    // The installed client; the unavailable stand-in unless a test installed another.
    static MediaLibraryClient& instance();
    // Installs a client (not owned); nullptr installs the stand-in again.
    static void setInstance(MediaLibraryClient* client);
};
