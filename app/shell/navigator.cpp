#include "app/shell/navigator.h"

#include <qcoro/qcorosignal.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QQmlEngine>

struct Navigator::Waiting {
    bool done = false;
    QVariant result;
};

Navigator::Navigator() = default;

Navigator::~Navigator() {
    qDeleteAll(m_waiting);
}

Navigator& Navigator::instance() {
    static Navigator* navigator = new Navigator();
    return *navigator;
}

Navigator* Navigator::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine) {
    Q_UNUSED(qmlEngine);
    Q_UNUSED(jsEngine);
    Navigator* navigator = &instance();
    QQmlEngine::setObjectOwnership(navigator, QQmlEngine::CppOwnership);
    return navigator;
}

QCoro::Task<QVariant> Navigator::push(QString page, QVariantMap properties) {
    if (m_hosts == 0) {
        co_return QVariant();
    }
    const int request = ++m_nextRequest;
    auto* waiting = new Waiting();
    m_waiting.insert(request, waiting);
    Q_EMIT pushRequested(request, pageUrl(page), properties);
    while (!waiting->done) {
        co_await qCoro(this, &Navigator::closed);
    }
    QVariant result = waiting->result;
    m_waiting.remove(request);
    delete waiting;
    co_return result;
}

void Navigator::popToRoot() {
    Q_EMIT popToRootRequested();
}

void Navigator::pop() {
    Q_EMIT popRequested();
}

QUrl Navigator::pageUrl(const QString& page) {
    // Pages live in their subsystems' folders of the module; each file name is unique in it, so
    // a page is found by name. The module's files don't change while the program runs.
    static const QHash<QString, QString> pages = [] {
        QHash<QString, QString> found;
        QDirIterator it(QStringLiteral(":/Vexalune"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            found.insert(QFileInfo(path).completeBaseName(), path);
        }
        return found;
    }();
    const QString path =
        pages.value(page, QStringLiteral(":/Vexalune/") + page + QStringLiteral(".qml"));
    return QUrl(QStringLiteral("qrc") + path);
}

void Navigator::attachHost() {
    ++m_hosts;
}

void Navigator::detachHost() {
    if (m_hosts > 0) {
        --m_hosts;
    }
    if (m_hosts == 0) {
        // Pages of a gone host are closed: their pushes complete with no result.
        const QList<int> requests = m_waiting.keys();
        for (int request : requests) {
            pageClosed(request, QVariant());
        }
        setDepth(0);
    }
}

void Navigator::setDepth(int depth) {
    if (depth != m_depth) {
        m_depth = depth;
        Q_EMIT depthChanged();
    }
}

void Navigator::pageClosed(int request, const QVariant& result) {
    Waiting* waiting = m_waiting.value(request);
    if (!waiting || waiting->done) {
        return;
    }
    waiting->done = true;
    waiting->result = result;
    Q_EMIT closed(request);
}
