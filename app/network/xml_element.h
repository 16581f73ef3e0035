#pragma once

// One element of a parsed XmlDocument, which it keeps alive. Element names are matched by local
// name only, whatever the prefix or namespace. Cheap to copy; any thread.

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

class XmlDocument;

class XmlElement {
public:
    XmlElement(std::shared_ptr<const XmlDocument> document, qsizetype index);

    QString localName() const;
    // The value of the attribute with this qualified name, or none.
    std::optional<QString> attribute(QStringView name) const;

    // All direct child elements, in document order.
    QList<XmlElement> childElements() const;
    // The direct child elements with the name.
    QList<XmlElement> children(QStringView name) const;
    // The first of them, or none.
    std::optional<XmlElement> child(QStringView name) const;
    // This element followed by all its descendant elements in document order, with the name.
    QList<XmlElement> descendants(QStringView name) const;
    // The first of those, or none.
    std::optional<XmlElement> firstDescendant(QStringView name) const;

    // The text content: all text and character data below the element, concatenated.
    QString content() const;
    // The trimmed text content of child(name); none when the child is missing or the text empty.
    std::optional<QString> text(QStringView name) const;

private:
    std::shared_ptr<const XmlDocument> document_;
    qsizetype index_;
};
