#pragma once

// A parsed XML document held as one flat list of element and text nodes in document order, read
// with QXmlStreamReader. The reader's defaults stay: it resolves no external entity or DTD and
// stops an entity that expands past 4096 characters, so a peer's document can neither reach a
// file or a host nor blow up in memory. Namespace declarations are not checked (names are matched
// by their local part, whatever the prefix). Nothing here recurses, so deep nesting costs no
// stack. Immutable once parsed; any thread.

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class XmlElement;

class XmlDocument {
public:
    // The root element, or none when the text is not well-formed XML.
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
