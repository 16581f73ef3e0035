#pragma once

// The state of the "Add WebDAV server" dialog: reads the address (http:// in front when it names
// no scheme), trims the user name, keeps the password exactly as typed, and saves nothing: it
// probes the folder first and answers the server only when the listing worked, else shows why
// and keeps what was typed. Made by its view; UI thread.

#include "app/async/alive_guard.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class WebDavServerDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed FINAL)

public:
    using QObject::QObject;

    bool busy() const { return m_busy; }
    const QString& errorText() const { return m_errorText; }

    Q_INVOKABLE void connectTo(const QString& address, const QString& user,
                               const QString& password);
    QCoro::Task<void> runConnect(QString address, QString user, QString password);

Q_SIGNALS:
    void changed();
    // The probe worked: {name, url, user, pass}.
    void connected(const QVariantMap& server);

private:
    bool m_busy = false;
    QString m_errorText;
    async::AliveGuard m_alive;
};
