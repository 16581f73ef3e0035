// Feeds arbitrary bytes to the UPnP and DLNA parsers: SSDP replies, device descriptions, Browse
// answers and their DIDL-Lite, and durations. The first byte picks a frame that the rest is put
// into (raw, inside a DIDL-Lite item, inside a device, inside a Browse answer, after an SSDP
// status line), so even an empty corpus reaches past the root element. Nothing may crash, and
// what the parsers accept must keep their promises: locations and control URLs where they may
// be, playable URLs with a scheme a player may open, art over http(s), sizes never negative,
// counts within 32 bits, durations never negative and written back as they read.

#include "app/network/dlna_format.h"
#include "app/network/upnp_format.h"
#include "app/network/xml_document.h"
#include "app/network/xml_element.h"
#include "app/platform/media_input_check.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

bool allowedForPlayer(const QUrl& url) {
    return MediaInputCheck::allowedSchemes().contains(url.scheme().toLower());
}

void checkEntries(const QList<DlnaEntry>& entries) {
    for (const DlnaEntry& entry : entries) {
        check(!entry.title.isEmpty() || entry.id.isEmpty());
        check(entry.duration.count() >= 0);
        check(!entry.size || *entry.size >= 0);
        if (entry.art) {
            const QString scheme = entry.art->scheme().toLower();
            check(scheme == u"http" || scheme == u"https");
        }
        if (entry.isContainer) {
            check(!entry.url && !entry.subtitle && entry.duration.count() == 0);
            continue;
        }
        check(entry.url && allowedForPlayer(*entry.url));
        check(entry.mimeType && (entry.mimeType->startsWith(QLatin1String("audio/")) ||
                                 entry.mimeType->startsWith(QLatin1String("video/"))));
        check(!entry.subtitle || allowedForPlayer(*entry.subtitle));
    }
}

void checkDescription(const QString& text) {
    const QUrl where(QStringLiteral("http://10.0.0.5:8080/desc.xml"));
    for (const UpnpDevice& device : UpnpFormat::parseDescription(text, where)) {
        check(device.contentDirectory || device.avTransport);
        check(!device.name.isEmpty() && !device.udn.isEmpty());
        for (const auto& service : {device.contentDirectory, device.avTransport}) {
            if (service) {
                check(service->controlUrl.scheme() == u"http");
                check(service->controlUrl.host() == where.host());
            }
        }
    }
}

void checkAnswer(const QString& text) {
    const auto root = XmlDocument::parse(text);
    if (!root) {
        return;
    }
    const qint64 start = 7;
    const DlnaPage page = DlnaFormat::pageOf(*root, start);
    checkEntries(page.entries);
    const qint64 advance = page.nextStart - start;
    check(advance >= 0 && advance <= std::max<qint64>(4294967295LL, page.entries.size()));
}

void checkDuration(const QString& text) {
    const auto duration = DlnaFormat::parseDuration(text);
    check(duration.count() >= 0);
    const auto again = DlnaFormat::parseDuration(DlnaFormat::formatDuration(duration));
    check(again.count() == duration.count() / 1000 * 1000);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const QString rest = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1,
                                           static_cast<qsizetype>(size - 1));
    QString text;
    switch (data[0] % 5) {
    case 0:
        text = rest;
        break;
    case 1:
        text = QStringLiteral("<DIDL-Lite xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><item "
                              "id=\"1\"><dc:title>T</dc:title>") +
               rest + QStringLiteral("</item></DIDL-Lite>");
        break;
    case 2:
        text = QStringLiteral("<root><URLBase>http://10.0.0.5:1/</URLBase><device>") + rest +
               QStringLiteral("</device></root>");
        break;
    case 3:
        text = QStringLiteral("<s:Envelope><s:Body><u:BrowseResponse>") + rest +
               QStringLiteral("</u:BrowseResponse></s:Body></s:Envelope>");
        break;
    default:
        text = QStringLiteral("HTTP/1.1 200 OK\r\n") + rest;
        break;
    }

    if (const auto location = UpnpFormat::parseSsdpLocation(text)) {
        check(!location->scheme().isEmpty() && !location->host().isEmpty());
    }
    checkEntries(DlnaFormat::parseDidl(text));
    checkDescription(text);
    checkAnswer(text);
    checkDuration(rest);
    // The writers take any text without failing.
    check(UpnpFormat::soapEnvelope(rest, rest, {{QStringLiteral("A"), rest}}).startsWith(u'<'));
    check(DlnaFormat::didlFor(QUrl(rest), rest, rest).startsWith(u'<'));
    return 0;
}
