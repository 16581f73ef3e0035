#pragma once

// What the update manifest says of the newest version for this platform, and the rules that
// read it: the platform's member ("linux" on this build, read the way the manifest's "windows"
// member is read), the trusted download addresses and the choice of notes. A plain value with
// pure functions; any thread.

#include "app/account/update_hosts.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

struct UpdateInfo {
    // This build's member of the manifest.
    static inline const QString kPlatform = QStringLiteral("linux");

    QString version;  // never empty
    qint64 build = 0; // at least 1
    QString url;      // a trusted download address, or "" for the product page
    std::optional<QString> notesEn;
    std::optional<QString> notesMy;

    // The platform member's offer, or none: no such object, no version, a build below 1, or a
    // "build" that is not a whole number we can hold exactly (a fraction is cut off; beyond 2^53
    // a JSON number is no longer exact and counts as no number). Only desktop members are read
    // ("linux", "windows"); a phone's name gives none.
    static std::optional<UpdateInfo>
    fromManifest(const nlohmann::ordered_json& manifest, const QString& platform,
                 const UpdateHosts& hosts = UpdateHosts::current());
    // An https address without a port of its own whose host is one of the trusted two.
    static bool isTrustedUrl(const QString& url, const UpdateHosts& hosts = UpdateHosts::current());
    // The Burmese notes for "my" when there are any, else the English ones (or none).
    std::optional<QString> notes(const QString& language) const;

    bool operator==(const UpdateInfo&) const = default;
};
