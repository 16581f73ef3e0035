#pragma once

// What a caller holds to close a dialog it showed without waiting for the user: the dialog's
// content listens to closeRequested and answers (e.g. the progress note of a move). UI thread.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class DialogHandle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the video actions")

public:
    using QObject::QObject;

    void close() { Q_EMIT closeRequested(); }

Q_SIGNALS:
    void closeRequested();
};
