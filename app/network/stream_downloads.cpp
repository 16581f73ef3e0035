#include "app/network/stream_downloads.h"

#include "app/network/download_notifier.h"
#include "app/network/network_log.h"
#include "app/network/part_file_writer.h"
#include "app/network/stream_download.h"

#include "app/l10n/app_strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace {

// Room left on the disk beyond the download, so that it never fills the disk to the last byte.
constexpr qint64 kSpareBytes = 16 * 1024 * 1024;

// "name.ext", "name (2).ext", ...
QString candidateName(const QString& name, int n) {
    if (n == 1) {
        return name;
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
}

constexpr int kMaxCandidates = 1000;

// What a reply holds unread, and what a download may hand its writer ahead of the disk, before
// it stops reading from the network.
constexpr qint64 kReadBufferBytes = 1024 * 1024;
constexpr qint64 kMaxPendingBytes = 8 * 1024 * 1024;

} // namespace

struct StreamDownloads::Job {
    int id = 0;
    QString name;      // the name asked for
    QString folder;    // where it lands
    QString shownName; // the name the file will have, "(2)" included
    QString partPath;
    // Until the file is finished or discarded; it then ends itself on the writer thread.
    PartFileWriter* writer = nullptr;
    std::unique_ptr<QNetworkAccessManager> network;
    QPointer<QNetworkReply> reply;
    qint64 received = 0;
    qint64 total = -1;
    qint64 room = 0;    // bytes the file may take
    qint64 pending = 0; // handed to the writer, not written yet
    bool ended = false;
};

StreamDownloads::StreamDownloads() {
    m_writerThread.setObjectName(QStringLiteral("download writer"));
    m_progressTimer.setSingleShot(true);
    m_progressTimer.setInterval(kProgressInterval);
    connect(&m_progressTimer, &QTimer::timeout, this, &StreamDownloads::activeChanged);
    // The service lives as long as the program: its writer thread is joined when the
    // application object goes.
    qAddPostRoutine(&StreamDownloads::stopWriterThread);
}

StreamDownloads::~StreamDownloads() {
    m_writerThread.quit();
    m_writerThread.wait();
}

void StreamDownloads::stopWriterThread() {
    QThread& thread = instance().m_writerThread;
    thread.quit();
    thread.wait();
}

StreamDownloads& StreamDownloads::instance() {
    static StreamDownloads* const downloads = new StreamDownloads();
    return *downloads;
}

StreamDownloads* StreamDownloads::create(QQmlEngine*, QJSEngine*) {
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void StreamDownloads::setFoldersForTesting(const QString& videos, const QString& audio) {
    m_videoFolder = videos;
    m_audioFolder = audio;
}

void StreamDownloads::setNotifierForTesting(Notifier notifier) {
    m_notifier = std::move(notifier);
}

QString StreamDownloads::folderFor(bool audio) const {
    const QString chosen = audio ? m_audioFolder : m_videoFolder;
    if (!chosen.isEmpty()) {
        return chosen;
    }
    return QStandardPaths::writableLocation(audio ? QStandardPaths::MusicLocation
                                                  : QStandardPaths::DownloadLocation);
}

QVariantList StreamDownloads::active() const {
    QVariantList rows;
    for (const auto& job : m_jobs) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), job->id},
            {QStringLiteral("name"), job->shownName},
            {QStringLiteral("received"), job->received},
            {QStringLiteral("total"), job->total},
            {QStringLiteral("fraction"),
             job->total > 0 ? double(job->received) / double(job->total) : -1.0},
        });
    }
    return rows;
}

bool StreamDownloads::start(const QUrl& url, const QString& name, const Headers& headers) {
    const QString folder = folderFor(StreamDownload::isAudioName(name));
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        qCWarning(lcNetwork) << "no folder to download into";
        return false;
    }
    auto job = std::make_shared<Job>();
    job->id = m_nextId++;
    job->name = name;
    job->folder = folder;
    // The ".part" is made here and now, exclusively: a file of that name, or another download
    // writing under it, moves this one on to the next name.
    auto part = std::make_unique<QFile>();
    for (int n = 1; n <= kMaxCandidates && !part->isOpen(); ++n) {
        const QString candidate = candidateName(name, n);
        const QString path = QDir(folder).filePath(candidate);
        if (QFileInfo::exists(path)) {
            continue;
        }
        part->setFileName(path + QStringLiteral(".part"));
        if (part->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            job->shownName = candidate;
        }
    }
    if (!part->isOpen()) {
        qCWarning(lcNetwork) << "no file could be made for the download in" << folder;
        return false;
    }
    job->room = QStorageInfo(folder).bytesAvailable() - kSpareBytes;
    job->partPath = part->fileName();
    job->writer = new PartFileWriter(std::move(part));
    job->writer->moveToThread(&m_writerThread);
    m_writerThread.start(); // once; a running thread stays as it is

    QNetworkRequest request(url);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    // Redirects within http(s), never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(30000);
    job->network = std::make_unique<QNetworkAccessManager>();
    job->reply = job->network->get(request);
    // A disk slower than the network holds the bytes in the socket, not in memory.
    job->reply->setReadBufferSize(kReadBufferBytes);
    // Each handler holds the job while it runs, since ending it drops it from the list.
    const std::weak_ptr<Job> weak = job;
    const auto on = [this, weak](void (StreamDownloads::*handler)(Job&)) {
        return [this, weak, handler] {
            if (const std::shared_ptr<Job> held = weak.lock()) {
                (this->*handler)(*held);
            }
        };
    };
    connect(job->reply, &QNetworkReply::metaDataChanged, this, on(&StreamDownloads::onMetaData));
    connect(job->reply, &QIODevice::readyRead, this, on(&StreamDownloads::onData));
    connect(job->reply, &QNetworkReply::finished, this, on(&StreamDownloads::onFinished));
    connect(job->writer, &PartFileWriter::written, this, [this, weak](qint64 bytes) {
        if (const std::shared_ptr<Job> held = weak.lock()) {
            onWritten(*held, bytes);
        }
    });
    connect(job->writer, &PartFileWriter::failed, this, [this, weak] {
        if (const std::shared_ptr<Job> held = weak.lock()) {
            fail(*held, AppStrings::current().downloadFailed());
        }
    });
    connect(job->writer, &PartFileWriter::closed, this, [this, weak](bool ok) {
        if (const std::shared_ptr<Job> held = weak.lock()) {
            onClosed(*held, ok);
        }
    });
    m_jobs.append(job);
    Q_EMIT activeChanged();
    return true;
}

void StreamDownloads::cancel(int id) {
    for (const auto& job : m_jobs) {
        if (job->id == id) {
            const std::shared_ptr<Job> held = job;
            fail(*held, QString());
            return;
        }
    }
}

void StreamDownloads::onMetaData(Job& job) {
    if (job.ended || !job.reply) {
        return;
    }
    const int status = job.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400) {
        return; // a redirect being followed
    }
    if (status >= 400) {
        fail(job, AppStrings::current().downloadFailed());
        return;
    }
    const QVariant length = job.reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) {
        job.total = length.toLongLong();
        if (job.total > job.room) {
            fail(job, AppStrings::current().downloadNoSpace());
        }
    }
}

void StreamDownloads::onData(Job& job) {
    // A download whose writes lag leaves the bytes in the reply until the writer catches up.
    if (job.pending < kMaxPendingBytes) {
        takeData(job);
    }
}

void StreamDownloads::takeData(Job& job) {
    // A finished reply has handed over its last bytes.
    if (job.ended || !job.reply || !job.writer) {
        return;
    }
    const QByteArray data = job.reply->readAll();
    if (data.isEmpty()) {
        return;
    }
    if (job.received + data.size() > job.room) {
        fail(job, AppStrings::current().downloadNoSpace());
        return;
    }
    job.received += data.size();
    job.pending += data.size();
    job.writer->write(data);
    if (!m_progressTimer.isActive()) {
        m_progressTimer.start();
    }
}

void StreamDownloads::onWritten(Job& job, qint64 bytes) {
    job.pending -= bytes;
    if (job.reply && job.reply->bytesAvailable() > 0) {
        onData(job);
    }
}

void StreamDownloads::onFinished(Job& job) {
    if (job.ended || !job.reply) {
        return;
    }
    // The rest of the body, however far the writes lag.
    takeData(job);
    if (job.ended) {
        return;
    }
    const int status = job.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A connection that dropped before the announced length is a failure, whatever the
    // network stack says.
    if (job.reply->error() != QNetworkReply::NoError || status >= 400 ||
        (job.total >= 0 && job.received != job.total)) {
        qCInfo(lcNetwork) << "a download failed:" << job.reply->errorString();
        fail(job, AppStrings::current().downloadFailed());
        return;
    }
    // The writer closes the file after the writes queued before, and ends itself.
    std::exchange(job.writer, nullptr)->finish();
}

void StreamDownloads::onClosed(Job& job, bool ok) {
    if (job.ended) {
        return;
    }
    if (!ok) {
        fail(job, AppStrings::current().downloadFailed());
        return;
    }
    place(job);
}

void StreamDownloads::place(Job& job) {
    // A hard link never replaces a file; if a file of the name appeared meanwhile, the next
    // free name is taken.
    const QByteArray partPath = QFile::encodeName(job.partPath);
    for (int n = 1; n <= kMaxCandidates; ++n) {
        const QString candidate = candidateName(job.name, n);
        const QString path = QDir(job.folder).filePath(candidate);
        if (::link(partPath.constData(), QFile::encodeName(path).constData()) == 0) {
            ::unlink(partPath.constData());
            job.shownName = candidate;
            end(job, path);
            return;
        }
        if (errno != EEXIST) {
            // A file system without hard links: an exclusive rename is not to be had, so
            // rename only onto a name that is free now.
            if (!QFileInfo::exists(path) && QFile::rename(job.partPath, path)) {
                job.shownName = candidate;
                end(job, path);
                return;
            }
        }
    }
    fail(job, AppStrings::current().downloadFailed());
}

void StreamDownloads::notify(const QString& summary, const QString& body) {
    if (m_notifier) {
        m_notifier(summary, body);
    } else {
        notifyDesktop(summary, body);
    }
}

void StreamDownloads::fail(Job& job, const QString& reason) {
    if (job.ended) {
        return;
    }
    job.ended = true;
    if (job.reply) {
        job.reply->disconnect(this);
        job.reply->abort();
    }
    if (job.writer) {
        std::exchange(job.writer, nullptr)->discard();
    } else {
        QFile::remove(job.partPath); // closed already, or being closed
    }
    if (!reason.isEmpty()) {
        notify(reason, job.shownName);
    }
    end(job, QString());
}

void StreamDownloads::end(Job& job, const QString& path) {
    job.ended = true;
    if (!path.isEmpty()) {
        notify(AppStrings::current().downloadFinished(), job.shownName);
    }
    const int id = job.id;
    if (job.reply) {
        job.reply->disconnect(this);
    }
    // The reply's signal may be running: its network client goes once the event loop is back,
    // the rest of the job now.
    job.network.release()->deleteLater();
    m_jobs.removeIf([id](const std::shared_ptr<Job>& held) { return held->id == id; });
    Q_EMIT activeChanged();
    Q_EMIT finished(id, path);
}
