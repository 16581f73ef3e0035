#pragma once

#include <QUrl>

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
};

} // namespace engine
