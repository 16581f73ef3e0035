#pragma once

#include <QUrl>

#include <functional>

class QQmlEngine;

namespace engine {

// The view the host gives the application to show its root item in.
// Lives on the UI thread; the host owns it and outlives the application's entry.
class EngineView {
public:
    virtual ~EngineView() = default;

    // The QML engine of the view, for registering singletons and reading errors.
    virtual QQmlEngine* qmlEngine() = 0;

    // Loads the root item from the given QML file; the host shows its window as soon as
    // the root item exists.
    virtual void setRootSource(const QUrl& source) = 0;

    // Runs the work on the UI thread once the root item's first frame is on screen, for what the
    // user cannot see or touch earlier: it then keeps off the start-up's critical path. A view
    // that draws nothing (tests) runs it at once.
    virtual void afterFirstFrame(std::function<void()> work) { work(); }
};

} // namespace engine
