/*
 * Converts between a Cast message and its protocol-buffer bytes. encode writes the fields through
 * appendText and appendVarint and puts the length prefix in front; decode takes a body with that
 * prefix already removed, walks it key by key with readVarint and collects the text fields by
 * number before building the message. type reads from the parsed payload.
 */
#include "app/network/cast_message.h"

#include "app/network/cast_names.h"

#include <QHash>

namespace {

// The low seven bits go first, with the top bit set while more bytes follow: 300 becomes AC 02.
void appendVarint(QByteArray& out, quint64 value) {
    while (value >= 0x80) {
        out.append(char((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

void appendText(QByteArray& out, char key, const QByteArray& text) {
    out.append(key);
    appendVarint(out, quint64(text.size()));
    out.append(text);
}

// Reads a varint at offset, moving it past; none on a read beyond the end or more than ten bytes.
std::optional<quint64> readVarint(QByteArrayView bytes, qsizetype& offset) {
    quint64 value = 0;
    for (int i = 0; i < CastMessage::maxVarintBytes; ++i) {
        if (offset >= bytes.size()) {
            return std::nullopt;
        }
        const quint8 byte = quint8(bytes[offset++]);
        // The tenth byte is shifted by 63, so only its lowest bit fits in the result.
        value |= quint64(byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

QByteArray CastMessage::encode() const {
    QByteArray body;
    body.append("\x08\x00", 2); // protocol_version CASTV2_1_0
    // A key is the field number times 8 plus wire type 2: 0x12 is field 2, 0x32 is field 6.
    appendText(body, '\x12', sourceId.toUtf8());
    appendText(body, '\x1a', destinationId.toUtf8());
    appendText(body, '\x22', ns.toUtf8());
    body.append("\x28\x00", 2); // payload_type STRING
    const std::string json = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    appendText(body, '\x32', QByteArray::fromStdString(json));

    QByteArray frame;
    frame.reserve(body.size() + 4);
    const auto length = quint32(body.size());
    frame.append(char(length >> 24));
    frame.append(char(length >> 16));
    frame.append(char(length >> 8));
    frame.append(char(length));
    frame.append(body);
    return frame;
}

std::optional<CastMessage> CastMessage::decode(QByteArrayView body) {
    QHash<quint64, QString> texts;
    qsizetype offset = 0;
    while (offset < body.size()) {
        const auto key = readVarint(body, offset);
        if (!key) {
            return std::nullopt;
        }
        switch (*key & 7) {
        case 0:
            if (!readVarint(body, offset)) {
                return std::nullopt;
            }
            break;
        case 2: {
            const auto length = readVarint(body, offset);
            // Compared unsigned before the cast to qsizetype, so a huge length cannot turn
            // negative and pass.
            if (!length || *length > quint64(body.size() - offset)) {
                return std::nullopt;
            }
            // A repeated field replaces the earlier one.
            texts.insert(*key >> 3, QString::fromUtf8(body.sliced(offset, qsizetype(*length))));
            offset += qsizetype(*length);
            break;
        }
        default:
            return std::nullopt;
        }
    }

    // Without field 6 the string is empty and parsing yields a discarded value, which is not an
    // object.
    const std::string json = texts.value(6).toStdString();
    nlohmann::ordered_json payload = nlohmann::ordered_json::parse(json, nullptr, false);
    if (!payload.is_object()) {
        return std::nullopt;
    }
    return CastMessage{texts.value(2), texts.value(3), texts.value(4), std::move(payload)};
}

QString CastMessage::type() const {
    const auto found = payload.find(CastNames::key::type);
    if (found == payload.end() || !found->is_string()) {
        return {};
    }
    return QString::fromStdString(found->get<std::string>());
}
