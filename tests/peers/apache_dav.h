#pragma once

// A real Apache httpd (mod_dav, mod_dav_fs, Basic authentication) on 127.0.0.1, run from a
// temporary folder for the lifetime of the object. Its document root holds "dav/" (WebDAV, login
// required) and "lists/" (plain files, open to all). As root it drops to uid 65534, so the
// folder is world-readable. Test thread only.

#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class QProcess;

namespace testing_peers {

class ApacheDav {
public:
    // The login that the WebDAV folder accepts.
    static inline const QString user = QStringLiteral("alice");
    static inline const QString password = QStringLiteral("wonder land");

    ApacheDav();
    ~ApacheDav();
    ApacheDav(const ApacheDav&) = delete;
    ApacheDav& operator=(const ApacheDav&) = delete;

    // Empty when the server runs; else what went wrong (with the server's error log).
    const QString& error() const { return m_error; }

    // http://127.0.0.1:<port><path>; the path is taken as encoded.
    QUrl url(const QString& encodedPath) const;
    // The folders behind /dav/ and /lists/.
    QString davFolder() const;
    QString listsFolder() const;

    // Writes a file under the document root (folders are made as needed).
    static void writeFile(const QString& path, const QByteArray& content);

private:
    bool start(quint16 port);
    QString readErrorLog() const;

    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_server;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace testing_peers
