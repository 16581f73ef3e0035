#pragma once

// How QML shows the covers: SongCover binds its image to sourceFor(song, size, revision), an
// address served by MusicArtImageProvider from MusicArtCache; `revision` moves on when a song's
// covers are forgotten (its tags were saved), so every cover of it asks again.
//
// Owns nothing. One instance; the QML singleton is the same object, and creating it installs the
// provider on the engine. UI thread.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class MusicArt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged FINAL)

public:
    static MusicArt& instance();
    static MusicArt* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    int revision() const;
    // `corner`: the picture's corners rounded by that many thousandths of its side (0: square).
    Q_INVOKABLE static QUrl sourceFor(const QString& songId, int size, int revision,
                                      int corner = 0);

Q_SIGNALS:
    void revisionChanged();

private:
    MusicArt();
};
