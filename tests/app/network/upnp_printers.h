/*
 * Gives GoogleTest a readable form of the Qt, UPnP and DLNA values that the network tests compare.
 * GoogleTest picks an overload by argument type, so each has to be declared in its type's
 * namespace, here the global one, and be included before the comparison that needs it.
 */
#pragma once

// Readable failure output for the UPnP and DLNA values.

#include "app/network/dlna_page.h"
#include "app/network/upnp_device.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QUrl& url, std::ostream* out) {
    *out << url.toString().toStdString();
}

// An absent service is left out of the output. Service types are not printed, so two devices that
// differ in nothing else look alike in a failure message.
inline void PrintTo(const UpnpDevice& device, std::ostream* out) {
    *out << "{" << device.name.toStdString() << ", " << device.udn.toStdString();
    if (device.contentDirectory) {
        *out << ", cd " << device.contentDirectory->controlUrl.toString().toStdString();
    }
    if (device.avTransport) {
        *out << ", avt " << device.avTransport->controlUrl.toString().toStdString();
    }
    *out << "}";
}

// An absent optional prints as "-", which keeps an unknown size apart from a size of 0.
inline void PrintTo(const DlnaEntry& entry, std::ostream* out) {
    *out << "{" << entry.id.toStdString() << ", " << entry.title.toStdString()
         << (entry.isContainer ? ", container" : "") << ", url "
         << (entry.url ? entry.url->toString().toStdString() : "-") << ", "
         << entry.mimeType.value_or(QStringLiteral("-")).toStdString() << ", "
         << entry.duration.count() << " ms, size "
         << (entry.size ? std::to_string(*entry.size) : "-") << ", art "
         << (entry.art ? entry.art->toString().toStdString() : "-") << ", subtitle "
         << (entry.subtitle ? entry.subtitle->toString().toStdString() : "-") << "}";
}

inline void PrintTo(const DlnaPage& page, std::ostream* out) {
    *out << "{" << page.entries.size() << " entries, next " << page.nextStart
         << (page.hasMore ? ", more" : ", end") << "}";
}
