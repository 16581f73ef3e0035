#pragma once

// The UPnP and DLNA protocol names Vexalune speaks: search targets, service and namespace URNs,
// the SSDP group, SOAP actions and arguments, and the XML element and attribute names it reads
// and writes. Code and tests use these constants only.

#include <QString>

namespace UpnpNames {

// SSDP: the multicast group and port of the UPnP Device Architecture.
inline const QString ssdpGroup = QStringLiteral("239.255.255.250");
inline constexpr quint16 ssdpPort = 1900;

// Search targets.
inline const QString mediaServer = QStringLiteral("urn:schemas-upnp-org:device:MediaServer:1");
inline const QString mediaRenderer = QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1");

// A service type names one of ours when it contains these.
inline const QString contentDirectoryMark = QStringLiteral(":ContentDirectory:");
inline const QString avTransportMark = QStringLiteral(":AVTransport:");

// Namespaces written into envelopes and media descriptions.
inline const QString soapEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString soapEncodingNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
inline const QString didlNs = QStringLiteral("urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/");
inline const QString dublinCoreNs = QStringLiteral("http://purl.org/dc/elements/1.1/");
inline const QString upnpMetadataNs = QStringLiteral("urn:schemas-upnp-org:metadata-1-0/upnp/");

// DLNA: the flags of a streamed resource, sent in a media description's protocolInfo and by the
// local media server's "contentFeatures.dlna.org" header ("017" followed by 29 zeros).
inline const QString dlnaContentFeatures =
    QStringLiteral("DLNA.ORG_OP=01;DLNA.ORG_CI=0;DLNA.ORG_FLAGS=01700000000000000000000000000000");

// Item classes of a media description.
inline const QString audioItemClass = QStringLiteral("object.item.audioItem.musicTrack");
inline const QString videoItemClass = QStringLiteral("object.item.videoItem");

// Actions and their arguments.
namespace action {
inline const QString browse = QStringLiteral("Browse");
inline const QString setAvTransportUri = QStringLiteral("SetAVTransportURI");
inline const QString play = QStringLiteral("Play");
inline const QString pause = QStringLiteral("Pause");
inline const QString stop = QStringLiteral("Stop");
inline const QString seek = QStringLiteral("Seek");
inline const QString getTransportInfo = QStringLiteral("GetTransportInfo");
inline const QString getMediaInfo = QStringLiteral("GetMediaInfo");
inline const QString getPositionInfo = QStringLiteral("GetPositionInfo");
} // namespace action

namespace argument {
inline const QString objectId = QStringLiteral("ObjectID");
inline const QString browseFlag = QStringLiteral("BrowseFlag");
inline const QString filter = QStringLiteral("Filter");
inline const QString startingIndex = QStringLiteral("StartingIndex");
inline const QString requestedCount = QStringLiteral("RequestedCount");
inline const QString sortCriteria = QStringLiteral("SortCriteria");
inline const QString instanceId = QStringLiteral("InstanceID");
inline const QString currentUri = QStringLiteral("CurrentURI");
inline const QString currentUriMetaData = QStringLiteral("CurrentURIMetaData");
inline const QString speed = QStringLiteral("Speed");
inline const QString unit = QStringLiteral("Unit");
inline const QString target = QStringLiteral("Target");
} // namespace argument

namespace value {
inline const QString browseDirectChildren = QStringLiteral("BrowseDirectChildren");
inline const QString allFields = QStringLiteral("*");
inline const QString instanceZero = QStringLiteral("0");
inline const QString normalSpeed = QStringLiteral("1");
inline const QString relativeTime = QStringLiteral("REL_TIME");
} // namespace value

// SSDP: the header a reply names its description in (matched in any case).
inline const QString locationHeader = QStringLiteral("location");

// Names written into SOAP envelopes and media descriptions, prefixes included.
namespace written {
inline const QString envelope = QStringLiteral("s:Envelope");
inline const QString envelopePrefix = QStringLiteral("xmlns:s");
inline const QString encodingStyle = QStringLiteral("s:encodingStyle");
inline const QString body = QStringLiteral("s:Body");
inline const QString actionPrefix = QStringLiteral("u:");
inline const QString actionNamespace = QStringLiteral("xmlns:u");
inline const QString didlLite = QStringLiteral("DIDL-Lite");
inline const QString defaultNamespace = QStringLiteral("xmlns");
inline const QString dublinCorePrefix = QStringLiteral("xmlns:dc");
inline const QString upnpPrefix = QStringLiteral("xmlns:upnp");
inline const QString item = QStringLiteral("item");
inline const QString id = QStringLiteral("id");
inline const QString parentId = QStringLiteral("parentID");
inline const QString restricted = QStringLiteral("restricted");
inline const QString title = QStringLiteral("dc:title");
inline const QString itemClass = QStringLiteral("upnp:class");
inline const QString res = QStringLiteral("res");
inline const QString protocolInfo = QStringLiteral("protocolInfo");
// The protocolInfo of a streamed resource: this, the MIME type, ":" and the DLNA features.
inline const QString httpGetAnyNetwork = QStringLiteral("http-get:*:");
} // namespace written

// Elements matched by local name, and attributes, of descriptions, answers and DIDL-Lite.
namespace element {
inline const QString urlBase = QStringLiteral("URLBase");
inline const QString device = QStringLiteral("device");
inline const QString serviceList = QStringLiteral("serviceList");
inline const QString service = QStringLiteral("service");
inline const QString serviceType = QStringLiteral("serviceType");
inline const QString controlUrl = QStringLiteral("controlURL");
inline const QString udn = QStringLiteral("UDN");
inline const QString friendlyName = QStringLiteral("friendlyName");
inline const QString result = QStringLiteral("Result");
inline const QString numberReturned = QStringLiteral("NumberReturned");
inline const QString totalMatches = QStringLiteral("TotalMatches");
inline const QString relTime = QStringLiteral("RelTime");
inline const QString container = QStringLiteral("container");
inline const QString item = QStringLiteral("item");
inline const QString title = QStringLiteral("title");
inline const QString albumArtUri = QStringLiteral("albumArtURI");
inline const QString res = QStringLiteral("res");
inline const QString captionInfoEx = QStringLiteral("CaptionInfoEx");
inline const QString captionInfo = QStringLiteral("CaptionInfo");
} // namespace element

namespace attribute {
inline const QString id = QStringLiteral("id");
inline const QString protocolInfo = QStringLiteral("protocolInfo");
inline const QString duration = QStringLiteral("duration");
inline const QString size = QStringLiteral("size");
} // namespace attribute

} // namespace UpnpNames
