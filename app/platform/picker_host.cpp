/*
 * Makes file and folder dialogs from QML and recolours those that Qt draws inside the window. The
 * host that completed last is the current one, found through a static pointer that clears itself
 * when the host is destroyed. makeDialog() throws unless the host has a QML engine and a window.
 * colourDrawnDialogs() finds only dialogs whose items are already in the window's item tree.
 */
#include "app/platform/picker_host.h"

#include <QColor>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QSet>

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
    // A newer host may have taken over by now, and the end of an older one must not clear it.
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

void PickerHost::setDialogPalette(const QVariantMap& colours) {
    if (colours != m_dialogPalette) {
        m_dialogPalette = colours;
        Q_EMIT dialogPaletteChanged();
    }
}

void PickerHost::colourDrawnDialogs() {
    QQuickWindow* shown = window();
    if (!shown || m_dialogPalette.isEmpty()) {
        return;
    }
    // Qt draws its dialogs as popups in the window's overlay; their items' owner is the popup.
    QSet<QObject*> drawn;
    // The list serves as a stack for walking the whole item tree. Several items can have the same
    // popup as owner, so the set makes sure each dialog is coloured once.
    QList<QQuickItem*> items{shown->contentItem()};
    while (!items.isEmpty()) {
        QQuickItem* item = items.takeLast();
        QObject* owner = item->parent();
        // These classes are private to Qt, so they are matched by name instead of by a cast.
        if (owner && (owner->inherits("QQuickFileDialogImpl") ||
                      owner->inherits("QQuickFolderDialogImpl"))) {
            drawn.insert(owner);
        }
        items.append(item->childItems());
    }
    for (QObject* dialog : std::as_const(drawn)) {
        for (auto it = m_dialogPalette.cbegin(); it != m_dialogPalette.cend(); ++it) {
            // A colour given as text ("#202020") converts too.
            const QColor colour = it.value().value<QColor>();
            // The map's keys are palette role names: "window" writes the dialog's palette.window.
            QQmlProperty(dialog, QStringLiteral("palette.") + it.key()).write(colour);
        }
    }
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
    // An object that was not created from QML has no context of its own, so the engine's root
    // context stands in.
    QQmlContext* context = qmlContext(this) ? qmlContext(this) : engine->rootContext();
    const QString file = fileOf(kind);
    // The check below runs at once, so the component has to load synchronously; one still loading
    // would count as not ready and throw.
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
    // C++ ownership keeps the QML garbage collector from deleting the dialog. With the host as
    // parent, it is deleted along with the host at the latest.
    QQmlEngine::setObjectOwnership(dialog.get(), QQmlEngine::CppOwnership);
    dialog->setParent(this);
    return dialog.release();
}
