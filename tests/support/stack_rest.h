#pragma once

// Waiting until the page stacks of a scene rest: a stack takes no input while a page moves in or
// out, so a click during the move is lost. UI thread.

#include "support/run_task.h"

#include <QQuickItem>

#include <chrono>

namespace testing_support {

namespace detail {

// Whether a page stack (an item with depth and busy) at or under the item moves a page; `found`
// is set once there is a stack.
inline bool stackMoves(QQuickItem* item, bool& found) {
    const QMetaObject* meta = item->metaObject();
    if (meta->indexOfProperty("depth") >= 0 && meta->indexOfProperty("busy") >= 0) {
        found = true;
        if (item->property("busy").toBool()) {
            return true;
        }
    }
    for (QQuickItem* child : item->childItems()) {
        if (stackMoves(child, found)) {
            return true;
        }
    }
    return false;
}

} // namespace detail

// Waits until no page stack under the root moves; false when there is none or one still moves
// after the timeout. The stacks are looked up on each turn: a page that goes takes its own along.
inline bool waitForStackRest(QQuickItem* root,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    bool found = false;
    const bool rested = waitUntil(
        [&] {
            found = false;
            return !detail::stackMoves(root, found);
        },
        timeout);
    return rested && found;
}

} // namespace testing_support
