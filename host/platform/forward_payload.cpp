/*
 * Packs a list of strings into bytes and back, as little-endian UTF-16 units with a zero unit
 * closing each string. The round trip is not exact: parsing drops empty strings and replaces
 * unpaired surrogates.
 */
#include "host/platform/forward_payload.h"

#include <QtEndian>

namespace {

// Replaces every unpaired surrogate, so the text converts to UTF-8 without loss of the rest.
QString withLenientSurrogates(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // Steps over the low half too, or the next round would take it for an unpaired one.
            ++i;
        } else if (unit.isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
    return text;
}

} // namespace

QByteArray buildForwardPayload(const QStringList& arguments) {
    QByteArray payload;
    for (const QString& argument : arguments) {
        for (const QChar unit : argument) {
            const char16_t little = qToLittleEndian(unit.unicode());
            payload.append(reinterpret_cast<const char*>(&little), 2);
        }
        // "ab" becomes the bytes 61 00 62 00 00 00.
        payload.append(2, '\0');
    }
    return payload;
}

QStringList parseForwardPayload(QByteArrayView payload) {
    QStringList paths;
    QString piece;
    // Whole units only: of 7 bytes, 3 units are read and the last byte is ignored.
    const qsizetype units = payload.size() / 2;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = qFromLittleEndian<char16_t>(payload.data() + 2 * i);
        if (unit != 0) {
            piece.append(QChar(unit));
            continue;
        }
        if (!piece.isEmpty()) {
            paths.append(withLenientSurrogates(piece));
        }
        piece.clear();
    }
    return paths;
}
