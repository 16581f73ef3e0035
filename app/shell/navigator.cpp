#include "app/shell/navigator.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QQmlEngine>

#include <utility>

Navigator::Navigator() = default;

Navigator::~Navigator() = default;

Navigator& Navigator::instance() {
    static Navigator* navigator = new Navigator();
    return *navigator;
}

std::unique_ptr<Navigator> Navigator::createForTesting() {
    return std::unique_ptr<Navigator>(new Navigator());
}

Navigator* Navigator::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine) {
    Q_UNUSED(qmlEngine);
    Q_UNUSED(jsEngine);
    Navigator* navigator = &instance();
    QQmlEngine::setObjectOwnership(navigator, QQmlEngine::CppOwnership);
    return navigator;
}

QCoro::Task<QVariant> Navigator::push(QString page, QVariantMap properties, Entry entry) {
    if (m_hostless) {
        co_return QVariant();
    }
    const int request = ++m_nextRequest;
    // Each push waits on its own answer: pages closing one after another in one turn of the
    // event loop resume each push once.
    const PlayerReply<QVariant> closing;
    m_waiting.insert(request, closing);
    const bool immediate = entry == Entry::Immediate;
    if (m_hosts > 0) {
        Q_EMIT pushRequested(request, pageUrl(page), properties, immediate);
    } else {
        m_held.append(Held{request, pageUrl(page), std::move(properties), immediate});
    }
    co_return co_await closing;
}

void Navigator::popToRoot() {
    Q_EMIT popToRootRequested();
}

void Navigator::pop() {
    Q_EMIT popRequested();
}

void Navigator::setHostless(bool hostless) {
    m_hostless = hostless;
    if (hostless) {
        const QList<Held> held = std::exchange(m_held, {});
        for (const Held& push : held) {
            pageClosed(push.request, QVariant());
        }
    }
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
    // One at a time: a host that goes while it shows them leaves the rest waiting.
    while (m_hosts > 0 && !m_held.isEmpty()) {
        const Held push = m_held.takeFirst();
        if (m_waiting.contains(push.request)) {
            Q_EMIT pushRequested(push.request, push.page, push.properties, push.immediate);
        }
    }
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
    const auto found = m_waiting.constFind(request);
    if (found == m_waiting.cend()) {
        return;
    }
    PlayerReply<QVariant> closing = *found;
    m_waiting.erase(found);
    closing.succeed(result);
    Q_EMIT closed(request);
}
