/*
 * Turns text from the LAN into checked URLs and devices, and writes the search and SOAP requests
 * as text, without touching the network. A LOCATION from a search reply leads to a description,
 * whose parsed services carry the type that soapEnvelope takes. Peer input that cannot be used is
 * skipped or gives an empty result, and no call leaves state for the next.
 */
#include "app/network/upnp_format.h"

#include "app/network/text_trim.h"
#include "app/network/upnp_names.h"
#include "app/network/xml_document.h"
#include "app/network/xml_element.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace {
// The scheme of every URL a description may aim our requests at.
const QString kHttp = QStringLiteral("http");

// Ports are not compared, so a control URL on another port of the same host passes. An empty host
// is refused, as two URLs without one would otherwise match.
bool onHost(const QUrl& url, const QUrl& description) {
    return url.isValid() && url.scheme().compare(kHttp, Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty() &&
           url.host().compare(description.host(), Qt::CaseInsensitive) == 0;
}
} // namespace

QByteArray UpnpFormat::searchRequest(const QString& searchTarget) {
    // The target goes in last, so a %1 or %2 inside it would stay as it is instead of being
    // replaced.
    const QString text = QStringLiteral("M-SEARCH * HTTP/1.1\r\n"
                                        "HOST: %1:%2\r\n"
                                        "MAN: \"ssdp:discover\"\r\n"
                                        "MX: 2\r\n"
                                        "ST: %3\r\n"
                                        "\r\n")
                             .arg(UpnpNames::ssdpGroup)
                             .arg(UpnpNames::ssdpPort)
                             .arg(searchTarget);
    return text.toUtf8();
}

std::optional<QUrl> UpnpFormat::parseSsdpLocation(const QString& datagram) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = datagram.split(lineBreak);
    for (const QString& line : lines) {
        // The first colon ends the name, so those in the URL stay in the value. A line without a
        // colon, or starting with one, has no name.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0) {
            continue;
        }
        if (trimText(line.left(colon)).toLower() != UpnpNames::locationHeader) {
            continue;
        }
        // A value that fails the checks does not end the search; a later LOCATION line may still
        // give the URL.
        const QUrl url(trimText(line.mid(colon + 1)), QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty()) {
            return url;
        }
    }
    return std::nullopt;
}

bool UpnpFormat::isLocalInterface(const QString& name) {
    static const QStringList excluded{QStringLiteral("rmnet"), QStringLiteral("ccmni"),
                                      QStringLiteral("pdp"),   QStringLiteral("ppp"),
                                      QStringLiteral("tun"),   QStringLiteral("dummy"),
                                      QStringLiteral("clat")};
    // Matching anywhere in the name also catches prefixed ones: v4-rmnet0 contains rmnet and gives
    // false, wlan0 contains none of the parts and gives true.
    const QString lower = name.toLower();
    for (const QString& part : excluded) {
        if (lower.contains(part)) {
            return false;
        }
    }
    return true;
}

QList<UpnpDevice> UpnpFormat::parseDescription(const QString& text, const QUrl& url) {
    const auto root = XmlDocument::parse(text);
    if (!root) {
        return {};
    }
    using namespace UpnpNames;
    QUrl base = url;
    if (const auto baseText = root->text(element::urlBase)) {
        const QUrl declared(*baseText, QUrl::StrictMode);
        // A base on another host would move every relative control URL there.
        if (onHost(declared, url)) {
            base = declared;
        }
    }

    QList<UpnpDevice> devices;
    for (const XmlElement& device : root->descendants(element::device)) {
        std::optional<UpnpService> contentDirectory;
        std::optional<UpnpService> avTransport;
        if (const auto serviceList = device.child(element::serviceList)) {
            for (const XmlElement& service : serviceList->children(element::service)) {
                const auto type = service.text(element::serviceType);
                const auto control = service.text(element::controlUrl);
                if (!type || !control) {
                    continue;
                }
                const QUrl reference(*control, QUrl::StrictMode);
                if (!reference.isValid()) {
                    continue;
                }
                // The host is checked after resolving, because an absolute control URL replaces
                // the base altogether. A relative one keeps the base's host: ctl against
                // /desc/d.xml becomes /desc/ctl, while /ctl stays /ctl.
                const QUrl controlUrl = base.resolved(reference);
                if (!onHost(controlUrl, url)) {
                    continue;
                }
                // The marks end before the version, so AVTransport:1 and AVTransport:2 both match.
                // When a device lists several usable services of one kind, the last one stays.
                if (type->contains(contentDirectoryMark)) {
                    contentDirectory = UpnpService{*type, controlUrl};
                }
                if (type->contains(avTransportMark)) {
                    avTransport = UpnpService{*type, controlUrl};
                }
            }
        }
        // Drops a device whose control URLs were all refused, too.
        if (!contentDirectory && !avTransport) {
            continue;
        }
        devices.append(UpnpDevice{device.text(element::friendlyName).value_or(url.host()),
                                  device.text(element::udn).value_or(url.toString()),
                                  std::move(contentDirectory), std::move(avTransport)});
    }
    return devices;
}

QString UpnpFormat::soapEnvelope(const QString& serviceType, const QString& action,
                                 const UpnpArguments& arguments) {
    // QXmlStreamWriter would write the encoding as "UTF-8"; the declaration is written here.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    using namespace UpnpNames;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(written::envelope);
    writer.writeAttribute(written::envelopePrefix, soapEnvelopeNs);
    writer.writeAttribute(written::encodingStyle, soapEncodingNs);
    writer.writeStartElement(written::body);
    // The prefix is joined on as plain text; it resolves because xmlns:u is declared on this same
    // element, with the service type as its namespace.
    writer.writeStartElement(written::actionPrefix + action);
    writer.writeAttribute(written::actionNamespace, serviceType);
    for (const auto& [name, value] : arguments) {
        // Characters, even none, close the start tag, so an empty value is <a></a>.
        writer.writeStartElement(name);
        // Escaping here lets a whole XML document travel as an argument's text.
        writer.writeCharacters(value);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    return text;
}
