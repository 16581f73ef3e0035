#pragma once

// What view tests do around a Qt Quick view: showing one, keeping what its QML engine warns of,
// and ending a view whose pictures the software scene graph still holds. UI thread.

#include <QQmlEngine>
#include <QQmlError>
#include <QQuickView>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace testing_support {

// Appends each warning of the engine to the list, which outlives the engine.
inline void collectWarnings(QQmlEngine* engine, QStringList& into) {
    QObject::connect(engine, &QQmlEngine::warnings, engine, [&into](const QList<QQmlError>& list) {
        for (const QQmlError& error : list) {
            into.append(error.toString());
        }
    });
}

// A new view of that QML (a qrc: address), its warnings kept in the list, shown and exposed. A
// fatal failure where it cannot be: call it under ASSERT_NO_FATAL_FAILURE.
inline void showQml(std::unique_ptr<QQuickView>& view, const QString& source, QStringList& warnings,
                    QQuickView::ResizeMode mode = QQuickView::SizeViewToRootObject) {
    view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    collectWarnings(view->engine(), warnings);
    view->setResizeMode(mode);
    view->setSource(QUrl(source));
    ASSERT_TRUE(view->rootObject()) << view->errors().value(0).toString().toStdString();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
}

// The pictures settle, then go with the scene while the window still renders: the software
// scene graph frees image textures only at a sync of a live window. Then the view goes.
inline void endView(std::unique_ptr<QQuickView>& view, std::chrono::milliseconds settle) {
    if (view) {
        QTest::qWait(static_cast<int>(settle.count()));
        view->setSource(QUrl());
        QTest::qWait(100);
    }
    view.reset();
}

// Asks the window for frames until that many more have been drawn; false when one does not come
// within 5 s. Counted, not awaited one by one: under the threaded render loop a frame may be
// swapped on the render thread before the wait begins, and QSignalSpy::wait then returns early.
inline bool drawFrames(QQuickWindow& window, int frames) {
    QSignalSpy drawn(&window, &QQuickWindow::frameSwapped);
    for (int frame = 0; frame < frames; ++frame) {
        window.update();
        if (!QTest::qWaitFor([&] { return drawn.count() > frame; }, 5000)) {
            return false;
        }
    }
    return true;
}

} // namespace testing_support
