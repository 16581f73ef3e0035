#pragma once

// Hands a picker dialog's outcome to the coroutine awaiting it: the URL in the dialog's chosen
// property when it was accepted; an empty URL when it was rejected, hidden without an answer or
// destroyed (its window went away), so an awaiting caller never hangs on a dialog that is gone.
// finished is emitted once and always from the event loop, never inside the dialog's own signal
// or destructor, so the awaiting code may delete the dialog or open another one at once. Lives
// beside the dialog (not its child) with the awaiting code; UI thread.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

class PickerRelay : public QObject {
    Q_OBJECT

public:
    PickerRelay(QObject* dialog, QByteArray chosenProperty);

    // True once finished was emitted; chosen() then holds its URL.
    bool hasFinished() const { return m_finished; }
    QUrl chosen() const { return m_chosen; }

Q_SIGNALS:
    void finished(const QUrl& chosen);

private Q_SLOTS:
    void onAccepted();
    void onRejected();
    void onVisibleChanged();
    void onDestroyed();

private:
    // Queues the one emission of finished; an accepted that follows the dialog's hiding in the
    // same call still sets the URL before it.
    void finishSoon();

    QPointer<QObject> m_dialog;
    QByteArray m_property;
    QUrl m_chosen;
    bool m_queued = false;
    bool m_finished = false;
};
