#pragma once

#include <QObject>
#include <QVariant>

// Hands a popup's answer to the coroutine awaiting it: forwards the popup's QML signal
// answered(value) as a typed signal, and answers "none" if the popup goes away without one (its
// window closed). Lives as a child of the popup, on the UI thread.
class GlassPopupRelay : public QObject {
    Q_OBJECT

public:
    explicit GlassPopupRelay(QObject* popup);
    ~GlassPopupRelay() override;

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
