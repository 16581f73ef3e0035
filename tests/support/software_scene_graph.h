#pragma once

// View tests draw with Qt Quick's software scene graph, which needs no GPU. It must be chosen
// before the first window, once for the whole process: a suite calls this from SetUpTestSuite.

#include <QQuickWindow>
#include <QString>

namespace testing_support {

inline void useSoftwareSceneGraph() {
    static const bool chosen = [] {
        QQuickWindow::setSceneGraphBackend(QStringLiteral("software"));
        return true;
    }();
    Q_UNUSED(chosen);
}

} // namespace testing_support
