#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The navigation bar's lens shader program, loaded once per process and kept for its life.
// Loading starts at the first bar, off the UI thread, and only where the renderer runs shader
// filters; a missing or unreadable program is ignored and the bars keep their blur fallback.
// Each bar makes its own shader effect from `program` once `ready`. Lives on the UI thread.
class LiquidLens : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged FINAL)
    Q_PROPERTY(QUrl program READ program NOTIFY readyChanged FINAL)

public:
    static LiquidLens& instance();
    static LiquidLens* create(QQmlEngine*, QJSEngine*);

    bool ready() const { return m_ready; }
    // The compiled program, empty until it is loaded.
    QUrl program() const { return m_ready ? m_program : QUrl(); }
    bool started() const { return m_started; }
    // Loading has ended, with a program or without one.
    bool settled() const { return m_settled; }

    // Starts loading unless it already started or the renderer cannot filter with shaders.
    Q_INVOKABLE void load();

    // Tests: another asset, and forgetting a previous load.
    void resetForTesting(const QString& resourcePath);

Q_SIGNALS:
    void readyChanged();
    void settledChanged();

private:
    LiquidLens();

    QString m_path;
    QUrl m_program;
    bool m_started = false;
    bool m_ready = false;
    bool m_settled = false;
};
