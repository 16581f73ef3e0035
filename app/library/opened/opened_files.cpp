/*
 * Queues file lists and emits them from a later event loop turn. Both a new list and a new
 * listener ask for that turn, and one flag keeps them from queuing it twice.
 */
#include "app/library/opened/opened_files.h"

#include <QMetaMethod>

OpenedFiles::OpenedFiles(QObject* parent) : QObject(parent) {}

void OpenedFiles::add(QStringList paths) {
    pending_.append(std::move(paths));
    scheduleDelivery();
}

void OpenedFiles::connectNotify(const QMetaMethod& signal) {
    if (signal == QMetaMethod::fromSignal(&OpenedFiles::filesOpened) && !pending_.isEmpty()) {
        scheduleDelivery();
    }
}

void OpenedFiles::scheduleDelivery() {
    if (scheduled_) {
        return;
    }
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &OpenedFiles::deliver, Qt::QueuedConnection);
}

void OpenedFiles::deliver() {
    // Cleared first, so that an add() made by a listener can schedule another turn.
    scheduled_ = false;
    // Kept until somebody listens; a listener that went away before this turn leaves them kept.
    if (!isSignalConnected(QMetaMethod::fromSignal(&OpenedFiles::filesOpened))) {
        return;
    }
    // Emptied before emitting: a list added by a listener joins the next delivery and leaves this
    // loop undisturbed.
    const QList<QStringList> lists = std::exchange(pending_, {});
    for (const QStringList& paths : lists) {
        Q_EMIT filesOpened(paths);
    }
}
