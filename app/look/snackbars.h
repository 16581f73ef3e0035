#pragma once

// The window's short messages at the foot of the screen: C++ calls show(), the window's one host
// (SnackbarHost.qml) shows each message for a few seconds, the newest replacing the one shown.
// One instance (the QML singleton is the same object). UI thread.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class Snackbars : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Snackbars& instance();
    static Snackbars* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // Shows the text; an empty text shows nothing.
    Q_INVOKABLE void show(const QString& text);

    // The last text shown (tests).
    const QString& last() const { return m_last; }

Q_SIGNALS:
    void message(const QString& text);

private:
    Snackbars() = default;
    QString m_last;
};
