/*
 * Puts two kinds of receiver under one type: forDlna and forChromecast each fill one device, and
 * host and name read from whichever is set. discover runs the two searches it is given, which lan
 * binds to the network ones, and wraps each device found as a target.
 */
#include "app/network/cast_target.h"

#include "app/async/when_all.h"
#include "app/network/chromecast_discovery.h"
#include "app/network/upnp.h"
#include "app/network/upnp_names.h"

CastSearches CastSearches::lan(UpnpSearchOptions upnp, ChromecastSearchOptions chromecast) {
    // Each lambda keeps its own copy of the options, so it can be called after lan has returned.
    return CastSearches{
        [chromecast] { return ChromecastDiscovery::discover(chromecast); },
        [upnp] { return Upnp::discover(UpnpNames::mediaRenderer, upnp); },
    };
}

CastTarget CastTarget::forDlna(UpnpDevice renderer) {
    CastTarget target;
    target.dlna_ = std::move(renderer);
    return target;
}

CastTarget CastTarget::forChromecast(ChromecastDevice device) {
    CastTarget target;
    target.chromecast_ = std::move(device);
    return target;
}

std::optional<QString> CastTarget::host() const {
    if (dlna_) {
        // A renderer without a host falls through, ending in none unless a Chromecast is set.
        if (std::optional<QString> host = dlna_->host()) {
            return host;
        }
    }
    if (chromecast_) {
        return chromecast_->address;
    }
    return std::nullopt;
}

QString CastTarget::name() const {
    return dlna_ ? dlna_->name : chromecast_ ? chromecast_->name : QString();
}

QCoro::Task<QList<CastTarget>> CastTarget::discover(CastSearches searches) {
    auto [chromecasts, renderers] =
        co_await async::whenAll(searches.chromecasts(), searches.renderers());
    QList<CastTarget> targets;
    targets.reserve(chromecasts.size() + renderers.size());
    // Chromecasts come first, then renderers, each group in its search's order.
    for (ChromecastDevice& device : chromecasts) {
        targets.append(forChromecast(std::move(device)));
    }
    for (UpnpDevice& renderer : renderers) {
        targets.append(forDlna(std::move(renderer)));
    }
    co_return targets;
}
