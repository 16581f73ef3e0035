/*
 * Supplies the build's two host names, or a replacement set at run time. A lookup asks for the
 * replacement first and falls back to the compiled-in pair, which is made once.
 */
#include "app/account/update_hosts.h"

#include <optional>

#ifndef VEXALUNE_UPDATE_HOST
#define VEXALUNE_UPDATE_HOST ""
#endif
#ifndef VEXALUNE_DOWNLOAD_HOST
#define VEXALUNE_DOWNLOAD_HOST ""
#endif

namespace {
std::optional<UpdateHosts>& override() {
    static std::optional<UpdateHosts> value;
    return value;
}
} // namespace

QStringList UpdateHosts::trusted() const {
    QStringList hosts;
    for (const QString& host : {updateHost, downloadHost}) {
        if (!host.isEmpty()) {
            hosts.append(host.toLower());
        }
    }
    return hosts;
}

const UpdateHosts& UpdateHosts::current() {
    static const UpdateHosts built{QStringLiteral(VEXALUNE_UPDATE_HOST),
                                   QStringLiteral(VEXALUNE_DOWNLOAD_HOST)};
    // The reference points into the replacement while one is set, so it must not be kept across
    // resetForTesting().
    return override() ? *override() : built;
}

void UpdateHosts::setForTesting(UpdateHosts hosts) {
    override() = std::move(hosts);
}

void UpdateHosts::resetForTesting() {
    override().reset();
}
