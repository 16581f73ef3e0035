pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// Connects Navigator to the window's page stack: shows the pages it pushes, closes pages when
// asked, and reports the depth and every page that left the stack (with its `result`), so the
// push awaiting it completes. Pages pushed through Navigator lie above the first page in push
// order. The way back asks the top page's `maybePop()` when it has one: the page answers
// whether it may go, and may close itself (the player's back guard). Closing every page above
// the first calls each one's `leaving()` first, when it has one, while the page still draws (the
// player stops then, before its video output goes).
Item {
    id: host

    required property StackView stack
    // The pushed pages above the first, in stack order: { request, item }.
    property var pages: []

    Connections {
        target: Navigator

        function onPushRequested(request, page, properties, immediate) {
            const item = host.stack.push(page, properties,
                                         immediate ? StackView.Immediate : StackView.Transition);
            if (!item) {
                Navigator.pageClosed(request, undefined);
                return;
            }
            host.pages.push({ request: request, item: item });
            Navigator.setDepth(host.stack.depth);
        }

        function onPopToRootRequested() {
            if (host.stack.depth <= 1)
                return;
            for (let i = host.stack.depth - 1; i >= 1; --i) {
                const page = host.stack.get(i, StackView.DontLoad);
                if (page && typeof page.leaving === "function")
                    page.leaving();
            }
            host.stack.pop(null);
        }

        function onPopRequested() {
            if (host.stack.depth <= 1)
                return;
            const top = host.stack.currentItem;
            if (top && typeof top.maybePop === "function" && !top.maybePop())
                return;
            // A page that agreed may have closed itself already.
            if (host.stack.currentItem === top && host.stack.depth > 1)
                host.stack.pop();
        }
    }

    Connections {
        target: host.stack

        function onDepthChanged() {
            Navigator.setDepth(host.stack.depth);
            while (host.pages.length > Math.max(0, host.stack.depth - 1)) {
                const closed = host.pages.pop();
                Navigator.pageClosed(closed.request, closed.item ? closed.item.result : undefined);
            }
        }
    }

    Component.onCompleted: {
        Navigator.attachHost();
        Navigator.setDepth(host.stack.depth);
    }
    Component.onDestruction: Navigator.detachHost()
}
