#pragma once

// One cast receiver found on the LAN: a DLNA renderer (UPnP AVTransport) or a Chromecast,
// exactly one of the two. discover() runs both searches at once and lists the Chromecasts
// first, then the renderers, each in its search's order (by name). Immutable value; any thread
// (discover runs on the UI thread's event loop).

#include "app/network/chromecast_device.h"
#include "app/network/chromecast_search_options.h"
#include "app/network/upnp_device.h"
#include "app/network/upnp_search_options.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The two searches discover() runs; lan() gives the real ones, tests replace either.
struct CastSearches {
    std::function<QCoro::Task<QList<ChromecastDevice>>()> chromecasts;
    std::function<QCoro::Task<QList<UpnpDevice>>()> renderers;

    // mDNS for Cast receivers and SSDP for MediaRenderer:1, with the given options.
    static CastSearches lan(UpnpSearchOptions upnp = {}, ChromecastSearchOptions chromecast = {});
};

class CastTarget {
public:
    static CastTarget forDlna(UpnpDevice renderer);
    static CastTarget forChromecast(ChromecastDevice device);

    const std::optional<UpnpDevice>& dlna() const { return dlna_; }
    const std::optional<ChromecastDevice>& chromecast() const { return chromecast_; }
    // The renderer's host when it has one, else the Chromecast's address, else none.
    std::optional<QString> host() const;
    QString name() const;

    // Every receiver both searches found, the Chromecasts first. A failure of either search
    // fails the whole discovery (the searches themselves give what they found on socket
    // errors); both have ended by then.
    static QCoro::Task<QList<CastTarget>> discover(CastSearches searches = CastSearches::lan());

    bool operator==(const CastTarget&) const = default;

private:
    CastTarget() = default;

    std::optional<UpnpDevice> dlna_;
    std::optional<ChromecastDevice> chromecast_;
};
