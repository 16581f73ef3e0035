#pragma once

// The state of a WebDAV folder's page: one listing of the folder, folders first. Folders and
// media files open (a folder's page; the folder's songs, or its videos, in the player); other
// files show greyed. A failing listing replaces the list with its reason. The server's login goes
// only with files on the server's own scheme, host and port.
//
// Owns: the entries listed. Made by its view, given its route (WebDavBrowseRoute); UI thread;
// reaches the server through networkScreenServices().

#include "app/async/alive_guard.h"
#include "app/async/generation.h"
#include "app/network/network_routes.h"
#include "app/network/web_dav_entry.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class WebDavBrowseScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A WebDavBrowseRoute; setting it starts the listing.
    Q_PROPERTY(QVariant route READ route WRITE setRoute NOTIFY routeChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY routeChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    // The reason of the failed listing, empty when it worked.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed FINAL)
    // Each {name, subtitle, icon, isDir, enabled}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed FINAL)

public:
    explicit WebDavBrowseScreenState(QObject* parent = nullptr);

    QVariant route() const { return QVariant::fromValue(m_route); }
    void setRoute(const QVariant& route);
    const QString& title() const { return m_route.title; }
    bool loading() const { return m_loading; }
    const QString& errorText() const { return m_errorText; }
    QVariantList rows() const;
    const QList<WebDavEntry>& entries() const { return m_entries; }

    // A folder or a video or audio file.
    static bool isPlayable(const WebDavEntry& entry);
    // The entry lies on the server's scheme, host and port (the login may go with it).
    static bool isOnServer(const QUrl& uri, const QUrl& server);

    Q_INVOKABLE void load();
    Q_INVOKABLE void open(int index);
    QCoro::Task<void> runLoad();
    QCoro::Task<void> runOpen(int index);

Q_SIGNALS:
    void routeChanged();
    void changed();

private:
    WebDavBrowseRoute m_route;
    QList<WebDavEntry> m_entries;
    bool m_loading = true;
    QString m_errorText;
    async::Generation m_generation;
    async::AliveGuard m_alive;
};
