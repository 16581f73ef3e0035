#pragma once

// What view tests do around a Qt Quick view: keeping what its QML engine warns of, and ending a
// view whose pictures the software scene graph still holds. UI thread.

#include <QQmlEngine>
#include <QQmlError>
#include <QQuickView>
#include <QStringList>
#include <QTest>
#include <QUrl>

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

} // namespace testing_support
