#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The window's place for glass dialogs and sheets. The root item holds one, filling the window,
// with `scene` set to the item that holds everything the popups cover (their blur source, which
// must not contain the host); the latest completed host is the current one. showGlassDialog and
// showGlassSheet open their popups through it. UI thread.
class GlassPopupHost : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* scene READ scene WRITE setScene NOTIFY sceneChanged FINAL)
    Q_PROPERTY(int openPopups READ openPopups NOTIFY openPopupsChanged FINAL)

public:
    explicit GlassPopupHost(QQuickItem* parent = nullptr);
    ~GlassPopupHost() override;

    static GlassPopupHost* current();

    QQuickItem* scene() const { return m_scene; }
    void setScene(QQuickItem* scene);
    int openPopups() const { return m_open; }

    // Makes the popup of the module file popupFile (e.g. "GlassDialogPopup.qml") around a new
    // item of the content component, opens it and returns it; the popup emits answered(value)
    // when it has closed. Throws GlassPopupError when either cannot be made.
    QObject* open(const QString& popupFile, const QUrl& content,
                  const QVariantMap& contentProperties, const QVariantMap& popupProperties);

Q_SIGNALS:
    void sceneChanged();
    void openPopupsChanged();

protected:
    void componentComplete() override;

private:
    QPointer<QQuickItem> m_scene;
    int m_open = 0;
};
