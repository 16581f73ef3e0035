#pragma once

// The pages of the window: C++ pushes a page and awaits its closing; the window's page stack
// (NavigatorHost.qml, a StackView) does the showing.
//
// push() emits pushRequested with a request number; the host pushes the page and, when the
// page leaves the stack (back, or the page's own close), calls pageClosed with that number and
// the page's `result` property, which completes the push. popToRoot() closes every page above
// the first one. The host reports its depth, so code can tell whether a page is covered.
//
// Owns: the pushes waiting for their page to close. One instance for the application (the QML
// singleton is the same object). UI thread.

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged FINAL)

public:
    ~Navigator() override;

    static Navigator& instance();
    static Navigator* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // Pushes the page of the module (the file <page>.qml in any of its folders, e.g.
    // "PlayerScreen") with its initial properties; completes with the page's result when it has
    // closed. When no host shows pages, completes at once with no result.
    QCoro::Task<QVariant> push(QString page, QVariantMap properties = {});

    // Closes every page above the first.
    Q_INVOKABLE void popToRoot();
    // Closes the topmost page (not the first).
    Q_INVOKABLE void pop();

    // Pages on the stack, the first one included; 0 without a host.
    int depth() const { return m_depth; }
    // Pushes still waiting for their page to close.
    int openPages() const { return static_cast<int>(m_waiting.size()); }

    // The file of a page of the module, found by its name.
    Q_INVOKABLE static QUrl pageUrl(const QString& page);

    // ---- for the host ----
    // A host now shows pages (hosts come and go with their windows).
    Q_INVOKABLE void attachHost();
    Q_INVOKABLE void detachHost();
    Q_INVOKABLE void setDepth(int depth);
    // The page of the request left the stack with that result.
    Q_INVOKABLE void pageClosed(int request, const QVariant& result);

Q_SIGNALS:
    void pushRequested(int request, const QUrl& page, const QVariantMap& properties);
    void popToRootRequested();
    void popRequested();
    void depthChanged();
    // A push's page closed (after its awaiting push was resumed).
    void closed(int request);

private:
    Navigator();

    struct Waiting;
    QHash<int, Waiting*> m_waiting;
    int m_nextRequest = 0;
    int m_hosts = 0;
    int m_depth = 0;
};
