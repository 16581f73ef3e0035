/*
 * Reads a parsed document through small handles, each a shared pointer to the node list plus the
 * index of one element. A subtree is the run of nodes from its element's index up to that node's
 * end. Direct children are therefore visited by jumping from one end to the next, while
 * descendants and text are found by stepping through the run node by node.
 */
#include "app/network/xml_element.h"

#include "app/network/text_trim.h"
#include "app/network/xml_document.h"

XmlElement::XmlElement(std::shared_ptr<const XmlDocument> document, qsizetype index)
    : document_(std::move(document)), index_(index) {}

QString XmlElement::localName() const {
    return document_->nodes()[index_].text;
}

std::optional<QString> XmlElement::attribute(QStringView name) const {
    for (const auto& [qualifiedName, value] : document_->nodes()[index_].attributes) {
        if (qualifiedName == name) {
            return value;
        }
    }
    return std::nullopt;
}

QList<XmlElement> XmlElement::childElements() const {
    QList<XmlElement> found;
    const auto& nodes = document_->nodes();
    // A text node's end is one past itself, so the jump passes it too. For <a><b>x</b><c/></a> the
    // ends are a 4, b 3, x 3, c 4: i takes 1 and 3, then stops at 4.
    for (qsizetype i = index_ + 1; i < nodes[index_].end; i = nodes[i].end) {
        if (nodes[i].isElement) {
            found.append(XmlElement(document_, i));
        }
    }
    return found;
}

QList<XmlElement> XmlElement::children(QStringView name) const {
    QList<XmlElement> found;
    const auto& nodes = document_->nodes();
    for (qsizetype i = index_ + 1; i < nodes[index_].end; i = nodes[i].end) {
        if (nodes[i].isElement && nodes[i].text == name) {
            found.append(XmlElement(document_, i));
        }
    }
    return found;
}

std::optional<XmlElement> XmlElement::child(QStringView name) const {
    const auto& nodes = document_->nodes();
    for (qsizetype i = index_ + 1; i < nodes[index_].end; i = nodes[i].end) {
        if (nodes[i].isElement && nodes[i].text == name) {
            return XmlElement(document_, i);
        }
    }
    return std::nullopt;
}

QList<XmlElement> XmlElement::descendants(QStringView name) const {
    QList<XmlElement> found;
    const auto& nodes = document_->nodes();
    // Steps by one instead of jumping to end, so a match nested inside another match is found as
    // well.
    for (qsizetype i = index_; i < nodes[index_].end; ++i) {
        if (nodes[i].isElement && nodes[i].text == name) {
            found.append(XmlElement(document_, i));
        }
    }
    return found;
}

std::optional<XmlElement> XmlElement::firstDescendant(QStringView name) const {
    const auto& nodes = document_->nodes();
    for (qsizetype i = index_; i < nodes[index_].end; ++i) {
        if (nodes[i].isElement && nodes[i].text == name) {
            return XmlElement(document_, i);
        }
    }
    return std::nullopt;
}

QString XmlElement::content() const {
    QString text;
    const auto& nodes = document_->nodes();
    for (qsizetype i = index_ + 1; i < nodes[index_].end; ++i) {
        if (!nodes[i].isElement) {
            text += nodes[i].text;
        }
    }
    return text;
}

// Only the first child of that name counts: when it is blank the result is none, even if a later
// one holds text.
std::optional<QString> XmlElement::text(QStringView name) const {
    const auto element = child(name);
    if (!element) {
        return std::nullopt;
    }
    QString trimmed = trimText(element->content());
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}
