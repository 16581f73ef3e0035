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

// The delegate a ListView shows at that index, once positioned into view (none when the index
// is out of range).
inline QQuickItem* listRowAt(QQuickItem* list, int index) {
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index),
                              Q_ARG(int, 2 /* ListView.Contain */));
    QQuickItem* row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                              Q_ARG(int, index));
    return row;
}

} // namespace testing_support
