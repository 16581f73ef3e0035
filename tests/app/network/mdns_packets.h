#pragma once

// Builds mDNS answer packets byte by byte for the discovery tests and the fuzz seeds: names as
// labels or compression pointers, records with any type, class and data, and the header counts.

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <initializer_list>

namespace mdns_packets {

inline QByteArray be16(quint16 value) {
    QByteArray out;
    out.append(char(value >> 8));
    out.append(char(value));
    return out;
}

// Labels as length-prefixed bytes, then the zero byte (or a pointer in place of the zero).
inline QByteArray name(const QStringList& labels, int pointerTo = -1) {
    QByteArray out;
    for (const QString& label : labels) {
        const QByteArray bytes = label.toUtf8();
        out.append(char(bytes.size()));
        out.append(bytes);
    }
    if (pointerTo >= 0) {
        out += be16(quint16(0xC000 | pointerTo));
    } else {
        out.append('\0');
    }
    return out;
}

inline QByteArray dotted(const QString& text) {
    return name(text.split(QLatin1Char('.')));
}

inline QByteArray pointer(int offset) {
    return be16(quint16(0xC000 | offset));
}

constexpr quint16 typeA = 1;
constexpr quint16 typePtr = 12;
constexpr quint16 typeTxt = 16;
constexpr quint16 typeAaaa = 28;
constexpr quint16 typeSrv = 33;
// IN with the cache-flush bit, as responders mark unique records.
constexpr quint16 classFlush = 0x8001;

inline QByteArray srv(quint16 port, const QByteArray& target) {
    return be16(0) + be16(0) + be16(port) + target;
}

inline QByteArray txt(std::initializer_list<const char*> entries) {
    QByteArray out;
    for (const char* entry : entries) {
        const QByteArray bytes(entry);
        out.append(char(bytes.size()));
        out.append(bytes);
    }
    return out;
}

inline QByteArray a(quint8 b0, quint8 b1, quint8 b2, quint8 b3) {
    const char bytes[] = {char(b0), char(b1), char(b2), char(b3)};
    return QByteArray(bytes, 4);
}

// A packet under construction: offset() is where the next bytes go, for pointers back.
class Packet {
public:
    int offset() const { return 12 + int(body_.size()); }

    Packet& question(const QByteArray& name) {
        body_ += name + be16(typePtr) + be16(1);
        ++questions_;
        return *this;
    }
    Packet& record(const QByteArray& name, quint16 type, const QByteArray& data,
                   quint16 klass = classFlush, int claimedLength = -1) {
        body_ += name + be16(type) + be16(klass) + QByteArray("\x00\x00\x00\x78", 4) +
                 be16(quint16(claimedLength >= 0 ? claimedLength : data.size())) + data;
        ++records_;
        return *this;
    }
    // Raw bytes counted as a record (a cut one, say).
    Packet& raw(const QByteArray& bytes, int records = 1) {
        body_ += bytes;
        records_ += records;
        return *this;
    }
    QByteArray bytes() const {
        // Answers: id 0, flags 0x8400 (response, authoritative); all records as answers.
        return be16(0) + be16(0x8400) + be16(quint16(questions_)) + be16(quint16(records_)) +
               be16(0) + be16(0) + body_;
    }

private:
    QByteArray body_;
    int questions_ = 0;
    int records_ = 0;
};

// The usual answer of one receiver: PTR, SRV (target host.local), TXT and A, with names
// compressed as responders do. No TXT entry when friendlyEntry is null.
inline QByteArray receiverAnswer(const QString& instanceLabel, const char* friendlyEntry,
                                 const QByteArray& address, quint16 port = 8009,
                                 const QString& host = QStringLiteral("abc")) {
    Packet packet;
    const int serviceAt = packet.offset();
    const QByteArray instanceName = name({instanceLabel}, serviceAt);
    packet.record(dotted(QStringLiteral("_googlecast._tcp.local")), typePtr, instanceName, 1);
    const int instanceAt = packet.offset() - int(instanceName.size());
    const QByteArray target = name({host, QStringLiteral("local")});
    packet.record(pointer(instanceAt), typeSrv, srv(port, target));
    const int targetAt = packet.offset() - int(target.size());
    if (friendlyEntry) {
        packet.record(pointer(instanceAt), typeTxt,
                      txt({"id=0123456789abcdef", friendlyEntry, "md=Chromecast"}));
    }
    packet.record(pointer(targetAt), typeA, address);
    return packet.bytes();
}

} // namespace mdns_packets
