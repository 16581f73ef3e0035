/*
 * Writes the mDNS question for Cast receivers and reads answers into devices. _parse() goes
 * through the records once, filling tables keyed by lower-cased name, and joins them afterwards,
 * because related records may come in any order. The byte helpers and _readName() throw
 * FormatError on a read outside the packet, and parseResponse() turns that into an empty list.
 */
#include "app/network/chromecast_format.h"

#include "app/network/cast_names.h"

#include <QHash>
#include <QStringList>

namespace {

constexpr quint16 typeA = 1;
constexpr quint16 typePtr = 12;
constexpr quint16 typeTxt = 16;
constexpr quint16 typeSrv = 33;

// Bytes of a record between its name and its RDATA: TYPE, CLASS, TTL and RDLENGTH.
constexpr qsizetype recordHeader = 10;

// Throws unless count bytes from offset lie in the packet. Subtracting count from the size avoids
// a sum that could overflow; a count of 0 still allows an offset equal to the size.
void need(QByteArrayView packet, qsizetype offset, qsizetype count) {
    if (offset < 0 || count < 0 || offset > packet.size() - count) {
        throw ChromecastFormat::FormatError("read beyond the packet");
    }
}

quint8 byteAt(QByteArrayView packet, qsizetype offset) {
    need(packet, offset, 1);
    return quint8(packet[offset]);
}

quint16 be16(QByteArrayView packet, qsizetype offset) {
    need(packet, offset, 2);
    // Each byte passes through quint8 first, since a negative char would spread its sign bits over
    // the result. The bytes C0 and 0C give 0xC00C.
    return quint16((quint8(packet[offset]) << 8) | quint8(packet[offset + 1]));
}

void appendLabel(QByteArray& out, QByteArrayView label) {
    out.append(char(label.size()));
    out.append(label);
}

} // namespace

QByteArray ChromecastFormat::buildQuery() {
    // The lengths given to append() are needed because the literals contain zero bytes. The parts
    // add up to 40: 12 for the header, 24 for the name (12 + 5 + 6 and the closing zero) and 4 for
    // type and class.
    QByteArray query;
    // Transaction id, flags (a standard query), one question, no other records.
    query.append("\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00", 12);
    for (const QString& label : CastNames::serviceType.split(QLatin1Char('.'))) {
        appendLabel(query, label.toLatin1());
    }
    query.append('\0');
    // QTYPE PTR; QCLASS IN with the top bit set, so responders answer the sender directly.
    query.append("\x00\x0c\x80\x01", 4);
    return query;
}

std::pair<QString, qsizetype> ChromecastFormat::_readName(QByteArrayView packet, qsizetype offset) {
    QStringList labels;
    // Set at the first pointer only: the record continues right behind those two bytes, however
    // far later jumps lead.
    qsizetype returnOffset = -1;
    for (int steps = 0;; ++steps) {
        const quint8 length = byteAt(packet, offset);
        if (length == 0) {
            return {labels.join(QLatin1Char('.')), returnOffset >= 0 ? returnOffset : offset + 1};
        }
        // Tested after the end of the name, so a name may take 32 steps and then close. A pointer
        // that leads back to itself ends here.
        if (steps == maxNameSteps) {
            throw FormatError("name compression loop");
        }
        if (length < 0xC0) {
            need(packet, offset + 1, length);
            labels.append(QString::fromUtf8(packet.sliced(offset + 1, length)));
            offset += 1 + length;
        } else {
            // The low 14 bits are an offset from the start of the packet: C0 0C leads to offset
            // 12, just behind the header.
            const quint16 pointer = be16(packet, offset);
            if (returnOffset < 0) {
                returnOffset = offset + 2;
            }
            offset = pointer & 0x3FFF;
        }
    }
}

QList<ChromecastDevice> ChromecastFormat::_parse(QByteArrayView packet, const QString& source) {
    if (packet.size() < 12) {
        return {};
    }
    const int questions = be16(packet, 4);
    // Answer, authority and additional records are read alike, since the details of a service may
    // come in any of the three. An int holds the sum, which can reach 196605.
    const int records = be16(packet, 6) + be16(packet, 8) + be16(packet, 10);
    qsizetype offset = 12;
    for (int i = 0; i < questions; ++i) {
        // Four bytes of type and class follow the name; need() with a count of 0 checks that their
        // end is still inside the packet.
        offset = _readName(packet, offset).second + 4;
        need(packet, offset, 0);
    }

    QStringList instances;
    QHash<QString, QString> addresses;
    QHash<QString, QString> friendlyNames;
    struct Service {
        quint16 port;
        QString target;
    };
    QHash<QString, Service> services;
    QStringList serviceKeys;

    for (int i = 0; i < records; ++i) {
        const auto [name, afterName] = _readName(packet, offset);
        need(packet, afterName, recordHeader);
        const quint16 type = be16(packet, afterName);
        const quint16 length = be16(packet, afterName + 8);
        const qsizetype data = afterName + recordHeader;
        if (data > packet.size() - length) {
            break; // a record list cut short keeps the records before the cut
        }
        // The next record is found from the stated length, whatever the cases below read, so
        // unknown types are skipped.
        offset = data + length;
        const QString key = name.toLower();
        switch (type) {
        case typePtr:
            if (key == CastNames::serviceType) {
                instances.append(_readName(packet, data).first.toLower());
            }
            break;
        case typeA:
            if (length == 4) {
                addresses.insert(key, QStringLiteral("%1.%2.%3.%4")
                                          .arg(uint(quint8(packet[data])))
                                          .arg(uint(quint8(packet[data + 1])))
                                          .arg(uint(quint8(packet[data + 2])))
                                          .arg(uint(quint8(packet[data + 3]))));
            }
            break;
        case typeTxt:
            for (qsizetype at = data; at < data + length;) {
                const quint8 size = quint8(packet[at]);
                // In a TXT of 10 bytes the first string can hold at most 9. A longer one ends this
                // record's entries, and the next record is still read.
                if (size > data + length - at - 1) {
                    break;
                }
                const QString entry = QString::fromUtf8(packet.sliced(at + 1, size));
                if (entry.startsWith(CastNames::friendlyNameEntry)) {
                    friendlyNames.insert(key, entry.mid(CastNames::friendlyNameEntry.size()));
                }
                at += 1 + size;
            }
            break;
        case typeSrv:
            // The hash has no order, so serviceKeys remembers that of first appearance. A repeated
            // SRV replaces the values without adding a second key.
            if (!services.contains(key)) {
                serviceKeys.append(key);
            }
            // Priority and weight take the first four bytes, then come the port at 4 and the
            // target name at 6.
            services.insert(key,
                            {be16(packet, data + 4), _readName(packet, data + 6).first.toLower()});
            break;
        default:
            break;
        }
    }

    QList<ChromecastDevice> devices;
    // PTR records decide which instances count; without one, the owners of the SRV records take
    // their place.
    for (const QString& instance : instances.isEmpty() ? serviceKeys : instances) {
        if (!instance.endsWith(CastNames::serviceType)) {
            continue;
        }
        ChromecastDevice device;
        // Without a friendly name, the first label of the instance name is used.
        device.name = friendlyNames.value(instance, instance.section(QLatin1Char('.'), 0, 0));
        device.address = source;
        device.port = CastNames::defaultPort;
        if (const auto service = services.constFind(instance); service != services.cend()) {
            device.port = service->port;
            device.address = addresses.value(service->target, source);
        }
        devices.append(device);
    }
    return devices;
}

QList<ChromecastDevice> ChromecastFormat::parseResponse(QByteArrayView packet,
                                                        const QString& source) {
    try {
        return _parse(packet, source);
    } catch (const FormatError&) {
        return {};
    }
}
