#pragma once

// One Cast v2 message: source and destination ids, namespace and JSON payload, and its frame
// (a 4-byte big-endian length, then the protocol-buffer CastMessage body). The encoding is
// written by hand: six fields in a fixed order, lengths as base-128 varints. Decoding accepts
// only varint and length-delimited fields, varints of at most 10 bytes, and a payload that is a
// JSON object; anything else makes the message unusable. No JSON exception escapes. Plain
// value, Qt Core and nlohmann JSON only; any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

struct CastMessage {
    QString sourceId;
    QString destinationId;
    QString ns; // the protocol's "namespace" field
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();

    // The largest frame body either side may send; a longer one closes the channel.
    static constexpr qsizetype maxBodyBytes = 65536;
    // The longest varint of the protocol-buffer encoding (a 64-bit value).
    static constexpr int maxVarintBytes = 10;

    // The frame: length prefix and body. The payload is written as compact JSON (invalid UTF-8
    // in its strings replaced).
    QByteArray encode() const;
    // The message of one frame body, or none when the bytes cannot be used.
    static std::optional<CastMessage> decode(QByteArrayView body);

    // The payload's "type" when it is a string, else empty.
    QString type() const;

    bool operator==(const CastMessage&) const = default;
};
