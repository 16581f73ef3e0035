/*
 * Takes a downloaded body to a verdict in stages: decode() checks size, encoding and shape,
 * UpdateInfo picks out the offer, and judge() compares builds. A failure at any stage yields the
 * default UpdateCheck, which is unavailable.
 */
#include "app/account/update_manifest.h"

#include <QStringDecoder>

std::optional<nlohmann::ordered_json> UpdateManifest::decode(const QByteArray& body) {
    if (body.size() > kMaxBytes) {
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result in a QString is what runs the conversion, so hasError() means something
    // only after this line. The text itself is not used; the parser reads the raw bytes.
    const QString text = utf8.decode(body);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    nlohmann::ordered_json manifest =
        nlohmann::ordered_json::parse(body.cbegin(), body.cend(), nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object()) {
        return std::nullopt;
    }
    return manifest;
}

qint64 UpdateManifest::installedBuild(const QString& version) {
    const qsizetype plus = version.lastIndexOf(u'+');
    if (plus < 0) {
        return 0;
    }
    const QString digits = version.mid(plus + 1);
    // toLongLong() alone would accept a sign or blanks, as in "1.0+-5". An empty tail or an
    // overflowing number passes this loop but fails the conversion, giving 0 as well.
    for (QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return 0;
        }
    }
    bool ok = false;
    const qint64 build = digits.toLongLong(&ok);
    return ok ? build : 0;
}

UpdateCheck UpdateManifest::judge(const QByteArray& body, qint64 installed,
                                  const UpdateHosts& hosts) {
    const std::optional<nlohmann::ordered_json> manifest = decode(body);
    if (!manifest) {
        return {};
    }
    std::optional<UpdateInfo> info =
        UpdateInfo::fromManifest(*manifest, UpdateInfo::kPlatform, hosts);
    if (!info) {
        return {};
    }
    // With 41 installed, a manifest build of 42 is available, and 41 or 40 is up to date.
    const UpdateStatus status =
        info->build > installed ? UpdateStatus::available : UpdateStatus::upToDate;
    return {status, std::move(info)};
}
