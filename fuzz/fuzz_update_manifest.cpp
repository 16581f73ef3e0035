// Update manifests from the network: any body is judged without crashing; an offer always has a
// version, a build from 1 to 2^53 and a download address that is empty or trusted.

#include "app/account/update_manifest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    static const UpdateHosts hosts{QStringLiteral("updates.example.org"),
                                   QStringLiteral("dl.updates.example.org")};
    const UpdateCheck check = UpdateManifest::judge(body, 42, hosts);
    if (check.status == UpdateStatus::unavailable) {
        if (check.info) {
            std::abort();
        }
    } else {
        const bool sound = check.info && !check.info->version.isEmpty() && check.info->build >= 1 &&
                           check.info->build <= (qint64(1) << 53) &&
                           (check.info->url.isEmpty() ||
                            UpdateInfo::isTrustedUrl(check.info->url, hosts)) &&
                           (check.status == UpdateStatus::available) == (check.info->build > 42);
        if (!sound) {
            std::abort();
        }
    }
    if (UpdateManifest::installedBuild(QString::fromUtf8(body)) < 0) {
        std::abort();
    }
    return 0;
}
