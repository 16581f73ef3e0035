/*
 * Loads QML text, hangs the resulting item under the window's content item and grabs the window
 * into image files. show() must succeed before find() or save() has a scene to work on.
 */
#include "tests/support/gallery_window.h"

#include "tests/support/find_item.h"

#include <qcoro/qcorotimer.h>

#include <QDir>
#include <QTimer>

#include <cstdio>

namespace testing_support {

GalleryWindow::GalleryWindow(QString folder, QSize size) : folder_(std::move(folder)), size_(size) {
    engine_.addImportPath(QStringLiteral("qrc:/"));
    window_.resize(size_);
}

// The scene goes before the engine that made it.
GalleryWindow::~GalleryWindow() {
    root_.reset();
}

bool GalleryWindow::show(const QByteArray& qml) {
    component_.setData(qml, QUrl());
    // create() runs before reset() drops an earlier scene, so for a moment both exist.
    root_.reset(qobject_cast<QQuickItem*>(component_.create()));
    if (!root_) {
        std::fprintf(stderr, "%s\n", qPrintable(component_.errorString()));
        return false;
    }
    root_->setParentItem(window_.contentItem());
    // The root takes the window's size, whatever size its QML gives.
    root_->setSize(QSizeF(size_));
    window_.show();
    return true;
}

void GalleryWindow::save(const char* name) {
    const QString path = QDir(folder_).filePath(QString::fromLatin1(name));
    if (!window_.grabWindow().save(path)) {
        std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
    }
}

QQuickItem* GalleryWindow::find(const QString& name) {
    return findItem(window_.contentItem(), name);
}

QCoro::Task<void> pause(std::chrono::milliseconds time) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(time);
    // The timer lives in the coroutine's frame, so it survives the suspension.
    co_await timer;
}

} // namespace testing_support
