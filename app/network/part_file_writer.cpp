/*
 * Each call is posted to this object's thread, whose event queue keeps writes, flush and close in
 * the order asked, with no lock.
 */
#include "app/network/part_file_writer.h"

// m_file is declared before m_fileName, so it is already set when the name is read from it.
PartFileWriter::PartFileWriter(std::unique_ptr<QFile> file)
    : m_file(file.release()), m_fileName(m_file->fileName()) {
    m_file->setParent(this);
}

PartFileWriter::~PartFileWriter() = default;

void PartFileWriter::write(QByteArray chunk) {
    QMetaObject::invokeMethod(this, [this, chunk = std::move(chunk)] { writeNow(chunk); });
}

void PartFileWriter::finish() {
    QMetaObject::invokeMethod(this, [this] { finishNow(); });
}

void PartFileWriter::discard() {
    // By name, now: the caller's "no partial file left" holds the moment it returns.
    QFile::remove(m_fileName);
    QMetaObject::invokeMethod(this, [this] {
        m_file->close();
        deleteLater();
    });
}

void PartFileWriter::writeNow(const QByteArray& chunk) {
    if (!m_failed && m_file->write(chunk) != chunk.size()) {
        m_failed = true;
        Q_EMIT failed();
    }
    // Sent for a dropped chunk too, so the sender's count of pending bytes still comes down.
    Q_EMIT written(chunk.size());
}

void PartFileWriter::finishNow() {
    const bool ok = !m_failed && m_file->flush();
    m_file->close();
    Q_EMIT closed(ok);
    deleteLater();
}
