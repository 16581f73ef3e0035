#pragma once

// Documents that try the XML parser: entity expansion by depth ("billion laughs") and by width
// (one large entity used many times), and an external entity that names a URL. Each wraps a
// given body after a DOCTYPE; &payload; stands where the entity's text would go.

#include <QByteArray>
#include <QString>

namespace upnp_test {

inline QString billionLaughs(const QString& rootElement, const QString& body) {
    QString entities = QStringLiteral("<!ENTITY l0 \"lol\">");
    for (int i = 1; i <= 9; ++i) {
        QString value;
        for (int j = 0; j < 10; ++j) {
            value += QStringLiteral("&l%1;").arg(i - 1);
        }
        entities += QStringLiteral("<!ENTITY l%1 \"%2\">").arg(i).arg(value);
    }
    entities += QStringLiteral("<!ENTITY payload \"&l9;\">");
    return QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE %1 [%2]>%3")
        .arg(rootElement, entities, body);
}

// One entity of width characters, each &payload; of the body replaced by references uses of it.
// Every use stays under a per-entity cap, so only refusing the DTD stops the expansion.
inline QString wideEntity(const QString& rootElement, QString body, int references = 100000,
                          int width = 4000) {
    body.replace(QStringLiteral("&payload;"), QStringLiteral("&w;").repeated(references));
    return QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE %1 [<!ENTITY w \"%2\">]>%3")
        .arg(rootElement, QString(width, u'w'), body);
}

inline QString externalEntity(const QString& rootElement, const QString& url, const QString& body) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?><!DOCTYPE %1 [<!ENTITY payload SYSTEM \"%2\">]>%3")
        .arg(rootElement, url, body);
}

} // namespace upnp_test
