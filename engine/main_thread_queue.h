#pragma once

// Queuing a function onto the main (UI) thread's event loop, from any thread.
//
// Internal to the channel library: every delivery of the in-process messenger and every
// late "no reply" answer goes through here, so nothing is ever delivered inside the call that
// caused it.

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace engine::detail {

// Queues fn to run on the thread of the application object. Safe from any thread. Returns false
// (and drops fn unrun) when there is no application object.
template <typename Function> bool queueOnMainThread(Function&& fn) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        return false;
    }
    return QMetaObject::invokeMethod(application, std::forward<Function>(fn), Qt::QueuedConnection);
}

} // namespace engine::detail
