/*
 * Answers HTTP requests as a small document database held in memory. Each request passes the same
 * checks in order: stalling, the user in its token, a forced failure, a missing user; only then is
 * it treated as a commit or as a read or delete of one document. Documents are keyed by their path
 * below the documents root and hold the JSON fields as the client sent them, plus any server time
 * filled in. A user reaches only paths below their own users/ entry.
 */
#include "tests/support/fake_document_store.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace testing_support {

namespace {

HttpAnswer json(int status, const QJsonObject& body) {
    HttpAnswer answer;
    answer.status = status;
    answer.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    answer.headers = {{"Content-Type", "application/json; charset=UTF-8"}};
    return answer;
}

// With 404 and NOT_FOUND the body has code 404, message "not_found" and status "NOT_FOUND".
HttpAnswer failure(int status, const QString& name) {
    return json(status, {{u"error"_s, QJsonObject{{u"code"_s, status},
                                                  {u"message"_s, name.toLower()},
                                                  {u"status"_s, name}}}});
}

QString rfc3339(const QDateTime& time) {
    // The store writes microseconds.
    return time.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz000Z"_s);
}

} // namespace

FakeDocumentStore::FakeDocumentStore(QString projectId) : m_projectId(std::move(projectId)) {
    m_server.setHandler([this](const HttpRequest& request) { return answer(request); });
}

// Takes the user from the middle of the token's three dot-separated parts, decoded as base64url
// JSON. An empty result means no user: another scheme, a wrong number of parts or an aud that is
// not this project. The last part is not looked at, so a test can put any text there.
QString FakeDocumentStore::userOf(const HttpRequest& request) const {
    const QByteArray header = request.headers.value("authorization");
    if (!header.startsWith("Bearer ")) {
        return {};
    }
    const QList<QByteArray> parts = header.mid(7).split('.');
    if (parts.size() != 3) {
        return {};
    }
    const QJsonObject claims =
        QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding))
            .object();
    if (claims.value(u"aud"_s).toString() != m_projectId) {
        return {};
    }
    return claims.value(u"user_id"_s).toString();
}

bool FakeDocumentStore::allows(const QString& user, const QString& path) {
    // The closing slash keeps user "ab" out of "users/abc/x", which a bare prefix would match.
    return !user.isEmpty() && path.startsWith(u"users/"_s + user + u"/"_s);
}

HttpAnswer FakeDocumentStore::answer(const HttpRequest& request) {
    // Comes before any recording, so a stalled request leaves no entry in tokenUsers.
    if (stall) {
        return HttpAnswer::silent();
    }
    const QString user = userOf(request);
    // Holds an empty string for a request without a usable token, and includes requests that
    // failStatus then fails.
    tokenUsers.append(user);
    if (!failStatus.isEmpty()) {
        return failure(failCode, failStatus);
    }
    if (user.isEmpty()) {
        return failure(401, u"UNAUTHENTICATED"_s);
    }
    const QString root = u"/v1/projects/%1/databases/(default)/documents"_s.arg(m_projectId);
    // The query is cut off before decoding, so an encoded question mark stays part of the path.
    // Decoding also makes %28default%29 match the (default) in root.
    const QString path = QUrl::fromPercentEncoding(request.path.split('?').first());
    // Names inside JSON bodies have no leading /v1/, unlike the request path, so they need a
    // prefix of their own.
    const QString documentsPrefix =
        u"projects/%1/databases/(default)/documents/"_s.arg(m_projectId);

    if (request.method == "POST" && path == root + u":commit"_s) {
        const QJsonArray writes =
            QJsonDocument::fromJson(request.body).object().value(u"writes"_s).toArray();
        // All writes are checked before any is applied, as one commit.
        for (const QJsonValue write : writes) {
            const QString name = write[u"update"_s][u"name"_s].toString();
            // A write without an update has an empty name and is refused here. The first refusal
            // ends the commit, so refused rises by one however many writes are bad.
            if (!name.startsWith(documentsPrefix) ||
                !allows(user, name.mid(documentsPrefix.size()))) {
                ++refused;
                return failure(403, u"PERMISSION_DENIED"_s);
            }
        }
        for (const QJsonValue write : writes) {
            const QJsonObject update = write[u"update"_s].toObject();
            // No update mask: the whole document is replaced.
            QJsonObject fields = update.value(u"fields"_s).toObject();
            for (const QJsonValue transform : write[u"updateTransforms"_s].toArray()) {
                if (transform[u"setToServerValue"_s].toString() == u"REQUEST_TIME") {
                    // Replaces a field of the same name that the client sent.
                    fields.insert(transform[u"fieldPath"_s].toString(),
                                  QJsonObject{{u"timestampValue"_s, rfc3339(serverTime)}});
                }
            }
            documents.insert(update.value(u"name"_s).toString().mid(documentsPrefix.size()),
                             fields);
        }
        return json(200, {{u"commitTime"_s, rfc3339(serverTime)}});
    }
    if (!path.startsWith(root + u"/"_s)) {
        return failure(404, u"NOT_FOUND"_s);
    }
    const QString document = path.mid(root.size() + 1);
    // Checked before the lookup, so another user's document gives 403 whether it exists or not.
    if (!allows(user, document)) {
        ++refused;
        return failure(403, u"PERMISSION_DENIED"_s);
    }
    if (request.method == "GET") {
        if (!documents.contains(document)) {
            return failure(404, u"NOT_FOUND"_s);
        }
        return json(200, {{u"name"_s, documentsPrefix + document},
                          {u"fields"_s, documents.value(document)},
                          {u"updateTime"_s, rfc3339(serverTime)}});
    }
    if (request.method == "DELETE") {
        // Deleting a document that is not there also succeeds.
        documents.remove(document);
        return json(200, {});
    }
    return failure(400, u"INVALID_ARGUMENT"_s);
}

} // namespace testing_support
