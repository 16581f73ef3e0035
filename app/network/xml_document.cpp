#include "app/network/xml_document.h"

#include "app/network/xml_element.h"

#include <QXmlStreamReader>

#include <memory>

namespace {
QString localPart(QStringView qualifiedName) {
    const qsizetype colon = qualifiedName.lastIndexOf(QLatin1Char(':'));
    return qualifiedName.mid(colon + 1).toString();
}
} // namespace

std::optional<XmlElement> XmlDocument::parse(const QString& text) {
    auto document = std::make_shared<XmlDocument>();
    QList<Node>& nodes = document->nodes_;
    QList<qsizetype> open;
    bool sawRoot = false;

    QXmlStreamReader reader(text);
    // Prefixes are only stripped: a peer that forgets a namespace declaration is still read.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // No description, SOAP answer or DIDL-Lite needs one, and an entity declared there
            // can be referenced without end: each use expands within the reader's cap, but
            // a hundred thousand uses cost gigabytes.
            return std::nullopt;
        case QXmlStreamReader::StartElement: {
            if (open.isEmpty()) {
                if (sawRoot) {
                    return std::nullopt;
                }
                sawRoot = true;
            }
            Node node;
            node.isElement = true;
            node.text = localPart(reader.qualifiedName());
            const QXmlStreamAttributes attributes = reader.attributes();
            node.attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute& attribute : attributes) {
                node.attributes.append(
                    {attribute.qualifiedName().toString(), attribute.value().toString()});
            }
            open.append(nodes.size());
            nodes.append(std::move(node));
            break;
        }
        case QXmlStreamReader::EndElement:
            nodes[open.takeLast()].end = nodes.size();
            break;
        case QXmlStreamReader::Characters:
            if (!open.isEmpty()) {
                Node node;
                node.text = reader.text().toString();
                node.end = nodes.size() + 1;
                nodes.append(std::move(node));
            }
            break;
        default:
            // The XML declaration, comments and processing instructions carry no content.
            break;
        }
    }
    if (reader.hasError() || !sawRoot || !open.isEmpty()) {
        return std::nullopt;
    }
    return XmlElement(std::move(document), 0);
}
