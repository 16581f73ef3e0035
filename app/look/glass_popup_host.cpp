/*
 * Tracks the host that popups open on, and builds each popup from two QML components: the caller's
 * content and the module's popup around it. open() creates the content first, hands it to the
 * popup as a property, then fixes ownership, counts the popup and opens it. Failures before that
 * point throw GlassPopupError after deleting whatever was already made. The count goes down again
 * when the popup object is destroyed.
 */
#include "app/look/glass_popup_host.h"

#include "app/look/glass_popup_error.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

namespace {
// A QPointer, so current() gives null rather than a dangling host.
QPointer<GlassPopupHost>& currentHost() {
    static QPointer<GlassPopupHost> host;
    return host;
}

const QString kModuleFolder = QStringLiteral("qrc:/Vexalune/look/");

std::string describe(const QQmlComponent& component) {
    return component.errorString().toStdString();
}
} // namespace

GlassPopupHost::GlassPopupHost(QQuickItem* parent) : QQuickItem(parent) {}

GlassPopupHost::~GlassPopupHost() {
    // A host completed later may have taken the place, and must keep it when this one goes.
    if (currentHost() == this) {
        currentHost() = nullptr;
    }
}

GlassPopupHost* GlassPopupHost::current() {
    return currentHost();
}

void GlassPopupHost::setScene(QQuickItem* scene) {
    if (scene == m_scene) {
        return;
    }
    m_scene = scene;
    Q_EMIT sceneChanged();
}

void GlassPopupHost::componentComplete() {
    QQuickItem::componentComplete();
    currentHost() = this;
}

QObject* GlassPopupHost::open(const QString& popupFile, const QUrl& content,
                              const QVariantMap& contentProperties,
                              const QVariantMap& popupProperties) {
    QQmlEngine* engine = qmlEngine(this);
    if (!engine || !window()) {
        throw GlassPopupError("the popup host is not in a window");
    }
    QQmlContext* context = qmlContext(this) ? qmlContext(this) : engine->rootContext();

    // The result is tested right away, so the component has to load synchronously; one still
    // loading is not ready and counts as a failure.
    QQmlComponent bodyComponent(engine, content, QQmlComponent::PreferSynchronous);
    if (!bodyComponent.isReady()) {
        throw GlassPopupError("popup content " + content.toString().toStdString() +
                              " not loaded: " + describe(bodyComponent));
    }
    QObject* bodyObject = bodyComponent.createWithInitialProperties(contentProperties, context);
    auto* body = qobject_cast<QQuickItem*>(bodyObject);
    // Also reached when the root object was created but is not a QQuickItem; deleting a null
    // bodyObject does nothing.
    if (!body) {
        delete bodyObject;
        throw GlassPopupError("popup content " + content.toString().toStdString() +
                              " not made: " + describe(bodyComponent));
    }

    QQmlComponent popupComponent(engine, QUrl(kModuleFolder + popupFile),
                                 QQmlComponent::PreferSynchronous);
    if (!popupComponent.isReady()) {
        // The body has no owner yet, so each failure path from here on must delete it itself.
        delete body;
        throw GlassPopupError("popup " + popupFile.toStdString() +
                              " not loaded: " + describe(popupComponent));
    }
    // Inserted after the caller's properties, so the host's own values win where names coincide.
    QVariantMap properties = popupProperties;
    properties.insert(QStringLiteral("host"), QVariant::fromValue(this));
    properties.insert(QStringLiteral("parent"), QVariant::fromValue<QQuickItem*>(this));
    properties.insert(QStringLiteral("body"), QVariant::fromValue(body));
    // Each popup above the ones already open, so that its scrim (just below it) dims them too.
    properties.insert(QStringLiteral("z"), m_open);
    QObject* popup = popupComponent.createWithInitialProperties(properties, context);
    if (!popup) {
        delete body;
        throw GlassPopupError("popup " + popupFile.toStdString() +
                              " not made: " + describe(popupComponent));
    }
    // Keeps the JavaScript garbage collector from deleting either object. The parent chain set
    // next decides their lifetime instead: deleting the popup also deletes its body, and both go
    // with the host.
    QQmlEngine::setObjectOwnership(popup, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(body, QQmlEngine::CppOwnership);
    popup->setParent(this);
    body->setParent(popup);

    ++m_open;
    Q_EMIT openPopupsChanged();
    // Counts objects, not visible popups: a popup that has closed still counts until its deletion
    // has run.
    QObject::connect(popup, &QObject::destroyed, this, [this] {
        --m_open;
        Q_EMIT openPopupsChanged();
    });
    // Called by name because the popup's type is known only to QML. The host's count is already
    // updated when the popup's open() runs.
    QMetaObject::invokeMethod(popup, "open");
    return popup;
}
