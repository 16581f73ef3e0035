#pragma once

// The window of a gallery program, which saves views as pictures for the README (not a test):
// the scene the gallery lays out in QML, shown at a fixed size, and each picture saved into the
// gallery's folder. Galleries run on the software renderer, so pictures look alike on every
// machine. UI thread.

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace testing_support {

class GalleryWindow {
public:
    GalleryWindow(QString folder, QSize size);
    ~GalleryWindow();

    // Makes the scene from the QML and shows it; false, with QML's error printed, when it did
    // not load.
    bool show(const QByteArray& qml);
    // Ends the scene (before the stores it shows go).
    void close() { root_.reset(); }
    // Saves what the window shows as that file of the folder (a failure is printed).
    void save(const char* name);

    QQuickWindow* window() { return &window_; }
    QQuickItem* root() const { return root_.get(); }
    // The scene's item of that object name, or null.
    QQuickItem* find(const QString& name);

private:
    QString folder_;
    QSize size_;
    QQmlEngine engine_;
    QQuickWindow window_;
    QQmlComponent component_{&engine_};
    std::unique_ptr<QQuickItem> root_;
};

// Resumes once the time has passed, the event loop turning meanwhile (animations settle).
QCoro::Task<void> pause(std::chrono::milliseconds time);

} // namespace testing_support
