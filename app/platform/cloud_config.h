#pragma once

// The cloud back end's configuration, from cloud.json in the program's config folder:
//
//     {"apiKey": "...", "projectId": "...",
//      "authHost": "http://127.0.0.1:9099", "storeHost": "http://127.0.0.1:8080"}
//
// The two hosts are for tests only and may be left out: the service's own hosts are the default,
// and any other host must be http://127.0.0.1:<port> (an emulator or test peer on loopback), so a
// file cannot send the user's password or tokens anywhere else. The file carries the project's
// key, so it is read only when the user owns it and nobody else may write it.

#include <QString>
#include <QUrl>

#include <stdexcept>

// Why the configuration could not be used; its text names the file and the reason.
struct CloudConfigError : std::runtime_error {
    explicit CloudConfigError(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

struct CloudConfig {
    QString apiKey;
    QString projectId;
    // The authentication service: identitytoolkit's and securetoken's paths are below this host
    // when it is an emulator's.
    QUrl authHost;
    QUrl storeHost;

    // Whether the hosts are the service's own (else the emulator's path layout is used).
    bool usesServiceHosts() const;
    // The Identity Toolkit v1 method ("accounts:signUp"), with the key.
    QUrl identityUrl(const QString& method) const;
    // The token service's refresh address, with the key.
    QUrl tokenUrl() const;
    // The document store's address of a path below the database ("documents/users/u/...").
    QUrl storeUrl(const QString& path) const;
    // The document's name as the store's requests spell it.
    QString documentName(const QString& path) const;

    // The file in the program's config folder.
    static QString defaultPath();
    // Throws CloudConfigError: no file, not the user's or writable by others, not JSON, a key
    // missing, a host not allowed.
    static CloudConfig load(const QString& path);
    // The same checks on a text already read (the ownership aside).
    static CloudConfig parse(const QByteArray& text);
};
