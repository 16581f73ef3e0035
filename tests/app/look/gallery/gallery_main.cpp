// Shows the shared glass views in one frame, for screenshots:
// widget_gallery [--light] [--dialog] [--sheet] [--skeleton] [--controls] [--section N]
#include "app/look/app_theme.h"
#include "app/look/glass_dialog.h"
#include "app/look/glass_sheet.h"
#include "app/platform/preferences.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // On Unix the QGuiApplication constructor takes the locale from the environment, so the
    // numeric part is set back after it; C number parsing then expects a point, not a comma.
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments();
    // The theme stores its mode: a throwaway store keeps the user's own untouched.
    QTemporaryDir folder;
    // Declared after folder, so it is destroyed first, before the directory is removed. It keeps
    // ownership: setInstance() only gets the raw pointer.
    auto preferences = Preferences::open(folder.filePath(QStringLiteral("gallery.sqlite3")));
    if (!preferences) {
        return 1;
    }
    Preferences::setInstance(preferences.get());
    if (args.contains(QStringLiteral("--light"))) {
        AppTheme::setMode(AppThemeMode::Light);
    }
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/gallery/Gallery.qml")));
    if (!view.rootObject()) {
        return 1;
    }
    view.rootObject()->setProperty("skeleton", args.contains(QStringLiteral("--skeleton")));
    view.rootObject()->setProperty("controls", args.contains(QStringLiteral("--controls")));
    view.rootObject()->setProperty("full", args.contains(QStringLiteral("--dialog")) ||
                                               args.contains(QStringLiteral("--sheet")));
    // indexOf gives -1 when the flag is absent, and index 0 is the program name. "--section 3"
    // passes 3, a trailing "--section" is ignored, and a value that is no number becomes 0.
    const int sectionAt = static_cast<int>(args.indexOf(QStringLiteral("--section")));
    if (sectionAt > 0 && sectionAt + 1 < args.size()) {
        view.rootObject()->setProperty("section", args.at(sectionAt + 1).toInt());
    }
    view.resize(1280, 800);
    view.show();
    // Runs once the event loop has turned for 300 ms. Holding args by reference works because
    // exec() keeps main and its locals alive meanwhile. With both flags given, --dialog wins.
    QTimer::singleShot(300, [&args] {
        if (args.contains(QStringLiteral("--dialog"))) {
            auto answer = showGlassDialog(QUrl(QStringLiteral("qrc:/gallery/GalleryDialog.qml")));
            Q_UNUSED(answer);
        } else if (args.contains(QStringLiteral("--sheet"))) {
            auto answer = showGlassSheet(QUrl(QStringLiteral("qrc:/gallery/GallerySheet.qml")));
            Q_UNUSED(answer);
        }
    });
    return app.exec();
}
