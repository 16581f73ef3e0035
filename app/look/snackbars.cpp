#include "app/look/snackbars.h"

#include <QQmlEngine>

Snackbars& Snackbars::instance() {
    static Snackbars* snackbars = new Snackbars();
    return *snackbars;
}

Snackbars* Snackbars::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine) {
    Q_UNUSED(qmlEngine);
    Q_UNUSED(jsEngine);
    Snackbars* snackbars = &instance();
    QQmlEngine::setObjectOwnership(snackbars, QQmlEngine::CppOwnership);
    return snackbars;
}

void Snackbars::show(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    m_last = text;
    Q_EMIT message(text);
}
