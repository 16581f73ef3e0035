#pragma once

// The stream of file lists that a second launch forwarded ("openFiles" on the desktop channel).
//
// A list that arrives while nobody is connected to filesOpened is kept, and the kept lists are
// delivered, in their order and once, when somebody connects; after that every list goes to
// whoever is connected at the time. Delivery is asynchronous: lists are emitted from the event
// loop, never inside add() or connect().
//
// Owns: the kept lists. Lives on the UI thread (DesktopMedia creates one at first use).

#include <QList>
#include <QObject>
#include <QStringList>

class OpenedFiles : public QObject {
    Q_OBJECT
public:
    explicit OpenedFiles(QObject* parent = nullptr);

    // Queues a list for delivery.
    void add(QStringList paths);

    // Lists waiting for a listener.
    qsizetype pendingCount() const { return pending_.size(); }

Q_SIGNALS:
    void filesOpened(const QStringList& paths);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    void scheduleDelivery();
    void deliver();

    QList<QStringList> pending_;
    bool scheduled_ = false;
};
