// Process entry of the desktop program.
#include "app/app_main.h"
#include "engine/engine_view.h"
#include "engine/local_messenger_pair.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {
class QuickEngineView final : public engine::EngineView {
public:
    QQuickView window;
    QQmlEngine* qmlEngine() override { return window.engine(); }
    void setRootSource(const QUrl& source) override {
        window.setResizeMode(QQuickView::SizeRootObjectToView);
        window.setSource(source);
        window.show();
    }
};
} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QuickEngineView view;
    view.window.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.window.resize(1280, 800);
    engine::LocalMessengerPair messengers;
    auto started = appMain(app.arguments().mid(1), messengers.app(), view);
    return app.exec();
}
