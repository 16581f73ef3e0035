#pragma once

// Finding items of a Qt Quick scene by object name in view tests. The search follows the visual
// tree, since delegates of views and repeaters have other object parents.

#include <QQuickItem>
#include <QString>

namespace testing_support {

inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// The shown item of that name: a hidden branch is skipped (a stack keeps the pages below the
// top one, hidden, with items of the same names).
inline QQuickItem* findVisibleItem(QQuickItem* root, const QString& name) {
    if (!root || !root->isVisible()) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findVisibleItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace testing_support
