/*
 * Finds UPnP devices on the local network and sends them commands. discover() collects description
 * addresses from a datagram search, fetches the descriptions side by side and filters the devices
 * found. Commands are built as SOAP calls: playback goes through _transport, which adds the
 * instance argument, browsing goes straight to _call, and both end in _http, where transport
 * failures and HTTP errors become UpnpException. Description fetches swallow their failures,
 * whereas commands pass them to the caller.
 */
#include "app/network/upnp.h"

#include "app/async/when_all.h"
#include "app/network/datagram_search.h"
#include "app/network/upnp_exception.h"
#include "app/network/upnp_logging.h"
#include "app/network/upnp_names.h"
#include "app/network/xml_document.h"
#include "app/platform/http_exchange.h"
#include "app/platform/network_addresses.h"

#include <QNetworkDatagram>
#include <QSet>

#include <algorithm>
#include <exception>
#include <vector>

namespace {
using std::chrono::milliseconds;

// Merges the devices of all descriptions into one list for the view: only those with the service
// the search needs, each device once, sorted by name.
QList<UpnpDevice> devicesFor(const QString& searchTarget,
                             const std::vector<QList<UpnpDevice>>& descriptions) {
    // Any target other than the media server one is taken as a search for renderers.
    const bool servers = searchTarget == UpnpNames::mediaServer;
    QList<UpnpDevice> kept;
    QSet<QString> udns;
    for (const QList<UpnpDevice>& devices : descriptions) {
        for (const UpnpDevice& device : devices) {
            // One device may answer with several addresses, for example one per network interface.
            // The first description with its UDN wins and later ones are skipped.
            if (!(servers ? device.contentDirectory : device.avTransport) ||
                udns.contains(device.udn)) {
                continue;
            }
            udns.insert(device.udn);
            kept.append(device);
        }
    }
    // Names are compared without case, and the stable sort keeps devices of equal name in the
    // order they were found.
    std::stable_sort(kept.begin(), kept.end(), [](const UpnpDevice& a, const UpnpDevice& b) {
        return a.name.toLower() < b.name.toLower();
    });
    return kept;
}
} // namespace

QCoro::Task<QList<UpnpDevice>> Upnp::discover(QString searchTarget, UpnpSearchOptions options) {
    // Declared outside the block so that the addresses outlive the search object, which is gone
    // before the first description is fetched.
    QList<QUrl> locations;
    {
        QSet<QUrl> seen;
        const DatagramSearch::Plan plan{.endpoint = options.endpoint,
                                        .port = options.port,
                                        .sends = options.sends,
                                        .gap = options.gap,
                                        .listen = options.listen};
        DatagramSearch search(plan, [&](const QNetworkDatagram& datagram) {
            // A bound on the fetches below: however many answers arrive, no more than maxLocations
            // addresses are kept.
            if (locations.size() >= maxLocations) {
                return;
            }
            const auto location = parseSsdpLocation(QString::fromUtf8(datagram.data()));
            // Devices tend to answer each repeated request, so the same address normally arrives
            // several times; only the first one counts.
            if (!location || seen.contains(*location)) {
                return;
            }
            if (!acceptsLocation(*location, datagram.senderAddress())) {
                qCDebug(lcUpnp) << "ignoring a LOCATION that is not on its sender"
                                << datagram.senderAddress();
                return;
            }
            seen.insert(*location);
            locations.append(*location);
            // Called while the search is still listening, before the description is read, so the
            // address may yet turn out to yield no device.
            if (options.onLocation) {
                options.onLocation(*location);
            }
        });
        // A socket error does not fail the discovery: the addresses gathered until then are still
        // read.
        if (const auto error = co_await search.run(searchRequest(searchTarget))) {
            qCDebug(lcUpnp) << "search ended by a socket error:" << *error;
        }
    }

    std::vector<QCoro::Task<QList<UpnpDevice>>> fetches;
    fetches.reserve(locations.size());
    for (const QUrl& location : locations) {
        // A QCoro task starts when it is called, so the fetches overlap and a slow peer does not
        // hold up the start of the others.
        fetches.push_back(describe(location, options.readDescription));
    }
    // describe() turns failures into empty lists, so one bad peer cannot make the whole wait
    // throw.
    const auto descriptions = co_await async::whenAll(std::move(fetches));
    co_return devicesFor(searchTarget, descriptions);
}

QCoro::Task<bool> Upnp::onLocalNetwork() {
    const NetworkAddresses::Listing listing = NetworkAddresses::list();
    if (!listing) {
        // When the interfaces cannot be listed, the answer is yes, so that a failed query does not
        // pass for a missing network.
        co_return true;
    }
    co_return std::any_of(listing->cbegin(), listing->cend(),
                          [](const NetworkAddresses::Interface& interface) {
                              return isLocalInterface(interface.name);
                          });
}

bool Upnp::acceptsLocation(const QUrl& location, const QHostAddress& sender) {
    if (location.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) {
        return false;
    }
    const QHostAddress host(location.host());
    return !host.isNull() && host.isEqual(sender, QHostAddress::ConvertV4MappedToIPv4);
}

// Reads one description and answers an empty list on failure, which adds nothing to the merged
// result.
QCoro::Task<QList<UpnpDevice>> Upnp::describe(QUrl url, UpnpSearchOptions::DescriptionReader read) {
    try {
        const QString text = co_await _http(QByteArrayLiteral("GET"), url, UpnpHeaders(),
                                            std::nullopt, descriptionLimit);
        // Runs inside the try, so a fault thrown by a reader the caller supplied is also confined
        // to this one device.
        co_return read ? read(text, url) : parseDescription(text, url);
    } catch (const UpnpException& error) {
        qCDebug(lcUpnp) << "no description from" << url << error.message();
    } catch (const std::exception& error) {
        // Out of memory or a fault in reading one peer's text: that device is left out.
        qCDebug(lcUpnp) << "no description from" << url << error.what();
    } catch (...) {
        qCDebug(lcUpnp) << "no description from" << url;
    }
    co_return QList<UpnpDevice>();
}

QCoro::Task<XmlElement> Upnp::_call(UpnpService service, QString action, UpnpArguments arguments) {
    // The action header is the service type and the action joined by "#", with the double quotes
    // as part of the value: "type#action".
    const UpnpHeaders headers{
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/xml; charset=\"utf-8\"")},
        {QByteArrayLiteral("SOAPACTION"),
         QByteArray('"' + service.serviceType.toUtf8() + '#' + action.toUtf8() + '"')}};
    const QString body = soapEnvelope(service.serviceType, action, arguments);
    const QString answer =
        co_await _http(QByteArrayLiteral("POST"), service.controlUrl, headers, body, answerLimit);
    auto root = XmlDocument::parse(answer);
    // HTTP errors have already been thrown by _http, so this is reached only by an accepted answer
    // whose text is not well-formed XML.
    if (!root) {
        throw UpnpException(QStringLiteral("malformed response"));
    }
    co_return std::move(*root);
}

QCoro::Task<QString> Upnp::_http(QByteArray method, QUrl url, UpnpHeaders headers,
                                 std::optional<QString> body, qint64 maxBytes, milliseconds limit) {
    // A peer on the LAN: straight to it, each step with its own limit, measured by our own
    // timer (Qt's idle limit would never fire on a peer that trickles bytes); a redirect is the
    // answer, never followed.
    HttpExchangeRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = std::move(headers);
    // An absent body leaves the request's own default, unlike a present but empty one.
    if (body) {
        request.body = body->toUtf8();
    }
    request.direct = true;
    // The limit applies to each step separately: with 5000 ms, an exchange can last about 15000 ms
    // in all before it is given up.
    request.sendLimit = limit;
    request.headLimit = limit;
    request.bodyLimit = limit;
    request.maxBody = maxBytes;
    // Taken before the request is moved into the exchange, since the timeout message needs it
    // afterwards.
    const QString authority = request.url.authority();
    const HttpExchangeResult result = co_await HttpExchange::run(std::move(request));
    switch (result.outcome) {
    // These three go on to the status check. A body that was cut short is passed on as far as it
    // came, and the caller's parsing decides whether it is usable.
    case HttpExchangeResult::Outcome::Complete:
    case HttpExchangeResult::Outcome::Cut:
    case HttpExchangeResult::Outcome::StatusRefused:
        break;
    case HttpExchangeResult::Outcome::TimedOut: {
        const QString step = result.timedOut == HttpExchangeResult::Step::Send
                                 ? QStringLiteral("connecting to %2")
                             : result.timedOut == HttpExchangeResult::Step::Head
                                 ? QStringLiteral("waiting for the response of %2")
                                 : QStringLiteral("reading the response of %2");
        throw UpnpException(
            (QStringLiteral("timed out after %1 ms ") + step).arg(limit.count()).arg(authority));
    }
    case HttpExchangeResult::Outcome::TooLarge:
        throw UpnpException(QStringLiteral("response too large"));
    case HttpExchangeResult::Outcome::IdleTimeout:
    case HttpExchangeResult::Outcome::Failed:
        throw UpnpException(result.errorText);
    }
    // Anything below 400 counts as an answer, a redirect included, and its body is returned as it
    // is.
    if (result.status >= 400) {
        throw UpnpException(QStringLiteral("HTTP %1").arg(result.status));
    }
    co_return QString::fromUtf8(result.body);
}

// Fetches one page of an object's direct children, beginning at the given index. The same start
// goes to pageOf along with the answer; a device without a content directory is refused before
// anything is sent.
QCoro::Task<DlnaPage> Upnp::browsePage(UpnpDevice device, QString objectId, qint64 start) {
    if (!device.contentDirectory) {
        throw UpnpException(QStringLiteral("not a media server"));
    }
    using namespace UpnpNames;
    // Built before the co_await: g++ 12 cannot keep a braced list alive across one.
    UpnpArguments arguments{{argument::objectId, objectId},
                            {argument::browseFlag, value::browseDirectChildren},
                            {argument::filter, value::allFields},
                            {argument::startingIndex, QString::number(start)},
                            {argument::requestedCount, QString::number(pageSize)},
                            {argument::sortCriteria, QString()}};
    const XmlElement answer =
        co_await _call(*device.contentDirectory, action::browse, std::move(arguments));
    co_return pageOf(answer, start);
}

QCoro::Task<void> Upnp::setMedia(UpnpDevice device, QUrl url, QString mimeType, QString title) {
    using namespace UpnpNames;
    // The fully encoded form goes out, so a space in the path is sent as %20 and the peer gets
    // plain ASCII.
    UpnpArguments arguments{{argument::currentUri, url.toString(QUrl::FullyEncoded)},
                            {argument::currentUriMetaData, didlFor(url, mimeType, title)}};
    co_await _transport(std::move(device), action::setAvTransportUri, std::move(arguments));
}

// Carries no address: the renderer plays what an earlier setMedia() gave it, so that call must
// have finished first.
QCoro::Task<void> Upnp::play(UpnpDevice device) {
    using namespace UpnpNames;
    UpnpArguments arguments{{argument::speed, value::normalSpeed}};
    co_await _transport(std::move(device), action::play, std::move(arguments));
}

QCoro::Task<void> Upnp::pause(UpnpDevice device) {
    co_await _transport(std::move(device), UpnpNames::action::pause, UpnpArguments());
}

QCoro::Task<void> Upnp::stop(UpnpDevice device) {
    co_await _transport(std::move(device), UpnpNames::action::stop, UpnpArguments());
}

QCoro::Task<void> Upnp::seek(UpnpDevice device, milliseconds position) {
    using namespace UpnpNames;
    // The target is a time from the start of the current track, not an offset from the present
    // position.
    UpnpArguments arguments{{argument::unit, value::relativeTime},
                            {argument::target, formatDuration(position)}};
    co_await _transport(std::move(device), action::seek, std::move(arguments));
}

QCoro::Task<std::optional<milliseconds>> Upnp::position(UpnpDevice device) {
    using namespace UpnpNames;
    const XmlElement answer =
        co_await _transport(std::move(device), action::getPositionInfo, UpnpArguments());
    const auto relTime = answer.firstDescendant(element::relTime);
    // An answer without the time element is handed on as none, so a renderer that reports no
    // position does not raise an error here.
    co_return readDuration(relTime ? std::optional(relTime->content()) : std::nullopt);
}

// The common way of the playback commands: it refuses a device without the transport service and
// completes the arguments, so callers list only their own.
QCoro::Task<XmlElement> Upnp::_transport(UpnpDevice device, QString action,
                                         UpnpArguments arguments) {
    if (!device.avTransport) {
        throw UpnpException(QStringLiteral("not a renderer"));
    }
    // Goes in front because UPnP expects arguments in the order the service declares them, and the
    // instance comes first in these actions.
    arguments.prepend({UpnpNames::argument::instanceId, UpnpNames::value::instanceZero});
    co_return co_await _call(*device.avTransport, std::move(action), std::move(arguments));
}
