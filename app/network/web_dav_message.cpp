/*
 * Picks the localized sentence for a failed listing; only a refused redirect also names a host.
 */
#include "app/network/web_dav_message.h"

#include "app/l10n/app_strings.h"

QString webDavMessage(const AppStrings& strings, const WebDavException& failure) {
    switch (failure.error()) {
    case WebDavError::unreachable:
        return strings.webDavUnreachable();
    case WebDavError::unauthorized:
        return strings.webDavUnauthorized();
    case WebDavError::notFound:
        return strings.webDavNotFound();
    case WebDavError::notWebDav:
        return strings.webDavNotWebDav();
    case WebDavError::redirectedElsewhere:
        return strings.webDavRedirectedElsewhere(failure.host());
    }
    // A value outside the enum reads as unreachable, so the result is never left without a
    // message.
    return strings.webDavUnreachable();
}
