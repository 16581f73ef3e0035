#include "app/platform/picker_host.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>
#include <stdexcept>

namespace {
QPointer<PickerHost>& currentHost() {
    static QPointer<PickerHost> host;
    return host;
}

const QString kModuleFolder = QStringLiteral("qrc:/Vexalune/platform/");

QString fileOf(PickerHost::Kind kind) {
    return kind == PickerHost::Kind::Folder ? QStringLiteral("FolderPicker.qml")
                                            : QStringLiteral("FilePicker.qml");
}
} // namespace

PickerHost::PickerHost(QQuickItem* parent) : QQuickItem(parent) {}

PickerHost::~PickerHost() {
    if (currentHost() == this) {
        currentHost() = nullptr;
    }
}

PickerHost* PickerHost::current() {
    return currentHost();
}

void PickerHost::componentComplete() {
    QQuickItem::componentComplete();
    currentHost() = this;
}

const char* PickerHost::chosenProperty(Kind kind) {
    return kind == Kind::Folder ? "selectedFolder" : "selectedFile";
}

QObject* PickerHost::makeDialog(Kind kind) {
    QQmlEngine* engine = qmlEngine(this);
    QQuickWindow* window = this->window();
    if (!engine || !window) {
        throw std::runtime_error("the picker host is not in a window");
    }
    QQmlContext* context = qmlContext(this) ? qmlContext(this) : engine->rootContext();
    const QString file = fileOf(kind);
    QQmlComponent component(engine, QUrl(kModuleFolder + file), QQmlComponent::PreferSynchronous);
    if (!component.isReady()) {
        throw std::runtime_error(file.toStdString() +
                                 " not loaded: " + component.errorString().toStdString());
    }
    // Set before completion: the dialog picks its window then.
    const QVariantMap properties{
        {QStringLiteral("parentWindow"), QVariant::fromValue(static_cast<QWindow*>(window))}};
    std::unique_ptr<QObject> dialog(component.createWithInitialProperties(properties, context));
    if (!dialog) {
        throw std::runtime_error(file.toStdString() +
                                 " not made: " + component.errorString().toStdString());
    }
    QQmlEngine::setObjectOwnership(dialog.get(), QQmlEngine::CppOwnership);
    dialog->setParent(this);
    return dialog.release();
}
