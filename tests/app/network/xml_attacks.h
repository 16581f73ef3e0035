#pragma once

// Documents that try the XML parser: entity expansion ("billion laughs") and an external entity
// that names a URL. Each wraps a given body after a DOCTYPE; &payload; stands where the entity's
// text would go.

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

inline QString externalEntity(const QString& rootElement, const QString& url, const QString& body) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?><!DOCTYPE %1 [<!ENTITY payload SYSTEM \"%2\">]>%3")
        .arg(rootElement, url, body);
}

} // namespace upnp_test
