#pragma once

// The pure steps of the update check: the manifest body as a JSON object, the installed build
// taken from the application's version text, and the verdict of one check. Any thread.

#include "app/account/update_info.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <optional>

enum class UpdateStatus { upToDate, available, unavailable };

struct UpdateCheck {
    UpdateStatus status = UpdateStatus::unavailable;
    std::optional<UpdateInfo> info; // with upToDate and available

    bool operator==(const UpdateCheck&) const = default;
};

class UpdateManifest {
public:
    // A larger body is no manifest of ours.
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    // The body as a JSON object; none when it is larger than kMaxBytes, not UTF-8, not JSON or
    // not an object.
    static std::optional<nlohmann::ordered_json> decode(const QByteArray& body);
    // The whole number after the last "+" of a version text ("1.0.2+41" gives 41); 0 when there
    // is none.
    static qint64 installedBuild(const QString& version);
    // The verdict on a manifest body against the installed build: available when the manifest's
    // build is greater, up to date otherwise, unavailable when the body gives no offer.
    static UpdateCheck judge(const QByteArray& body, qint64 installed,
                             const UpdateHosts& hosts = UpdateHosts::current());
};
