#pragma once

// View tests draw with Qt Quick's software scene graph, which needs no GPU. It must be chosen
// before the first window, once for the whole process: a suite calls this from SetUpTestSuite.
// With VEXALUNE_TEST_SCENE_GRAPH=opengl in the environment the suite draws with OpenGL instead
// (Mesa's llvmpipe under Xvfb), where the shader effects run that the software renderer leaves
// out: a view test's second run there sees the errors only those effects raise.

#include <QByteArray>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QString>

namespace testing_support {

inline bool openGlSceneGraphAsked() {
    return qgetenv("VEXALUNE_TEST_SCENE_GRAPH") == "opengl";
}

inline void useSoftwareSceneGraph() {
    static const bool chosen = [] {
        if (openGlSceneGraphAsked()) {
            QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        } else {
            QQuickWindow::setSceneGraphBackend(QStringLiteral("software"));
        }
        return true;
    }();
    Q_UNUSED(chosen);
}

} // namespace testing_support
