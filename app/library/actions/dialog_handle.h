#pragma once

// What a caller holds to close a dialog it showed without waiting for the user: the dialog's
// content listens to closeRequested and answers (e.g. the progress note of a move). A progress
// note also shows the fraction done while one is known, and a "Cancel" button when the caller
// can stop its work (cancelRequested). UI thread.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class DialogHandle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the video actions")
    // 0..1, or -1 while unknown.
    Q_PROPERTY(double fraction READ fraction NOTIFY fractionChanged FINAL)
    Q_PROPERTY(bool cancellable READ cancellable CONSTANT FINAL)

public:
    explicit DialogHandle(bool cancellable = false, QObject* parent = nullptr)
        : QObject(parent), m_cancellable(cancellable) {}

    void close() { Q_EMIT closeRequested(); }

    double fraction() const { return m_fraction; }
    void setFraction(double fraction) {
        if (fraction != m_fraction) {
            m_fraction = fraction;
            Q_EMIT fractionChanged();
        }
    }
    bool cancellable() const { return m_cancellable; }
    // The view's "Cancel".
    Q_INVOKABLE void cancel() {
        if (m_cancellable) {
            Q_EMIT cancelRequested();
        }
    }

Q_SIGNALS:
    void closeRequested();
    void cancelRequested();
    void fractionChanged();

private:
    double m_fraction = -1;
    bool m_cancellable = false;
};
