#pragma once

#include <QObject>
#include <QVariant>

// Hands a popup's answer to the coroutine awaiting it: forwards the popup's QML signal
// answered(value) as a typed signal, and answers "none" if the popup goes away without one (its
// window closed). A local of the waiting coroutine, on the UI thread, never a child of the popup:
// QCoro queues the signal to the relay, so the relay must outlive the popup for a popup destroyed
// without an answer to still end the wait.
class GlassPopupRelay : public QObject {
    Q_OBJECT

public:
    explicit GlassPopupRelay(QObject* popup);

    // A QML answer as C++ sees it: undefined and null become an invalid QVariant, script values
    // become plain variants.
    static QVariant normalised(const QVariant& value);

Q_SIGNALS:
    void answered(const QVariant& value);

private Q_SLOTS:
    void forward(const QVariant& value);

private:
    bool m_answered = false;
};
