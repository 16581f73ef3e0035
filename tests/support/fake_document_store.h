#pragma once

// The document store's v1 REST interface as far as the cloud backup speaks it, on 127.0.0.1:
// reading a document, a commit of whole-document writes with the server's time as a field
// transform, and deleting. It keeps the access rule a deployer installs (users/{uid}/** only for
// that uid): the Bearer token's user, read from the token the authentication emulator issued
// (unsigned, so its claims are taken as they stand), must be the path's. A status can be forced
// for every call, or every call left unanswered (a store that stalls). Test thread.

#include "tests/support/fake_http_server.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>

namespace testing_support {

class FakeDocumentStore {
public:
    explicit FakeDocumentStore(QString projectId);

    // The host to put into cloud.json's "storeHost".
    QUrl host() const { return m_server.url().adjusted(QUrl::RemovePath); }

    // The stored documents' fields by path ("users/<uid>/data/backup"), as the store keeps them.
    QMap<QString, QJsonObject> documents;
    // The time the server gives every write.
    QDateTime serverTime = QDateTime(QDate(2026, 5, 12), QTime(14, 5, 7, 250), Qt::UTC);
    // When set, every call is answered with this status ("UNAVAILABLE") and HTTP code.
    QString failStatus;
    int failCode = 503;
    // Every call is accepted and never answered.
    bool stall = false;
    // Calls refused by the access rule, and the users of the tokens of all calls.
    int refused = 0;
    QStringList tokenUsers;

    const QList<HttpRequest>& requests() const { return m_server.requests(); }

private:
    HttpAnswer answer(const HttpRequest& request);
    // The user of the request's Bearer token, empty without a valid one.
    QString userOf(const HttpRequest& request) const;
    static bool allows(const QString& user, const QString& path);

    QString m_projectId;
    FakeHttpServer m_server;
};

} // namespace testing_support
