#pragma once

// A parsed XML document held as one flat list of element and text nodes in document order, read
// with QXmlStreamReader. A document with a DTD is refused outright: the peers we read (UPnP
// descriptions, SOAP answers, DIDL-Lite) never send one, and without it there is no entity to
// expand and no external one to fetch, so a peer's document can neither reach a file or a host
// nor blow up in memory. Namespace declarations are not checked (names are matched by their
// local part, whatever the prefix). Nothing here recurses, so deep nesting costs no stack.
// Immutable once parsed; any thread.

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class XmlElement;

class XmlDocument {
public:
    // The root element, or none when the text is not well-formed XML or has a DTD.
    static std::optional<XmlElement> parse(const QString& text);

    struct Node {
        bool isElement = false;
        QString text;                              // the local name, or the characters
        QList<QPair<QString, QString>> attributes; // qualified name and value
        qsizetype end = 0;                         // one past the last node of its subtree
    };

    const QList<Node>& nodes() const { return nodes_; }

private:
    QList<Node> nodes_;
};
