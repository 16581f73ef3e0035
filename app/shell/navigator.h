#pragma once

// The pages of the window: C++ pushes a page and awaits its closing; the window's page stack
// (NavigatorHost.qml, a StackView) does the showing.
//
// push() emits pushRequested with a request number; the host pushes the page and, when the
// page leaves the stack (back, or the page's own close), calls pageClosed with that number and
// the page's `result` property, which completes the push. A push made while no host is attached
// (the window's root is still being made, as for a file named on the command line) waits, and
// its page shows once a host attaches, in push order. pop() asks the top page's `maybePop()`
// first, when it has one (the page's back guard); popToRoot() closes every page above the first
// one without asking, after calling each one's `leaving()`, when it has one. The host reports its depth, so code can tell whether a page is covered.
//
// Owns: the pushes waiting for a host and those waiting for their page to close. One instance
// for the application (the QML singleton is the same object); tests may make their own. UI
// thread.

#include "app/platform/player_reply.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQmlEngine;
class QJSEngine;

class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged FINAL)

public:
    // How a pushed page comes on screen: through the page stack's transition, or at once (a
    // file opened from outside, whose picture should not wait for a fade).
    enum class Entry { Animated, Immediate };

    ~Navigator() override;

    static Navigator& instance();
    // A navigator of its own, for tests of the navigator (QML and the application use
    // instance()).
    static std::unique_ptr<Navigator> createForTesting();
    static Navigator* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // Pushes the page of the module (the file <page>.qml in any of its folders, e.g.
    // "PlayerScreen") with its initial properties; completes with the page's result when it has
    // closed. While no host is attached the page waits for one; in the hostless mode the push
    // completes at once with no result.
    QCoro::Task<QVariant> push(QString page, QVariantMap properties = {},
                               Entry entry = Entry::Animated);

    // Closes every page above the first, without asking them; each one's `leaving()` runs first,
    // while the pages still draw.
    Q_INVOKABLE void popToRoot();
    // The way back: closes the topmost page (not the first) once its `maybePop()`, when it has
    // one, agrees.
    Q_INVOKABLE void pop();

    // No window will show pages (tests without one): pushes complete at once with no result,
    // those waiting for a host included.
    void setHostless(bool hostless);
    bool hostless() const { return m_hostless; }

    // Pages on the stack, the first one included; 0 without a host.
    int depth() const { return m_depth; }
    // Pushes still waiting for their page to close (those waiting for a host included).
    int openPages() const { return static_cast<int>(m_waiting.size()); }
    // Pushes waiting for a host.
    int heldPages() const { return static_cast<int>(m_held.size()); }

    // The file of a page of the module, found by its name.
    Q_INVOKABLE static QUrl pageUrl(const QString& page);

    // ---- for the host ----
    // A host now shows pages (hosts come and go with their windows); the pushes that waited for
    // one are requested of it now, in push order.
    Q_INVOKABLE void attachHost();
    Q_INVOKABLE void detachHost();
    Q_INVOKABLE void setDepth(int depth);
    // The page of the request left the stack with that result.
    Q_INVOKABLE void pageClosed(int request, const QVariant& result);

Q_SIGNALS:
    void pushRequested(int request, const QUrl& page, const QVariantMap& properties,
                       bool immediate);
    void popToRootRequested();
    void popRequested();
    void depthChanged();
    // A push's page closed (its awaiting push resumes from the event loop).
    void closed(int request);

private:
    // Private: QML would make a singleton of its own with a public default constructor.
    Navigator();

    struct Held {
        int request;
        QUrl page;
        QVariantMap properties;
        bool immediate;
    };

    QHash<int, PlayerReply<QVariant>> m_waiting;
    QList<Held> m_held;
    int m_nextRequest = 0;
    int m_hosts = 0;
    int m_depth = 0;
    bool m_hostless = false;
};
