#pragma once

// Writes one download's ".part" file on the download service's writer thread, so that a slow or
// stalled disk never holds the UI thread. The file is opened by the caller (exclusively, on the
// UI thread) and handed over; chunks are written in the order given. After a failed write the
// rest is dropped and failed() is told once. finish() flushes and closes the file and tells
// closed(ok); discard() removes the file by its name at once and closes it on the writer thread
// (writes still queued go to the removed file, never to a new one of the same name).
//
// Made on the UI thread and moved to the writer thread by its owner; write(), finish() and
// discard() are called from the UI thread and queue the work; the signals reach receivers on
// the UI thread by queued connections. It deletes itself on the writer thread after finish()
// or discard().

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>

#include <memory>

class PartFileWriter : public QObject {
    Q_OBJECT

public:
    // Takes the open file as its child, so that it moves to the writer thread along with it.
    explicit PartFileWriter(std::unique_ptr<QFile> file);
    ~PartFileWriter() override;

    const QString& fileName() const { return m_fileName; }

    void write(QByteArray chunk);
    void finish();
    void discard();

Q_SIGNALS:
    // A chunk of this many bytes went to the file, or was dropped after a failure.
    void written(qint64 bytes);
    void failed();
    void closed(bool ok);

private:
    void writeNow(const QByteArray& chunk);
    void finishNow();

    QFile* m_file; // the child; writer thread only, once moved
    const QString m_fileName;
    bool m_failed = false; // writer thread only
};
