#pragma once

// The desktop's download service: fetches an http(s) address with its request headers into the
// Downloads folder (videos) or the Music folder (audio). Each download writes a ".part" file
// that it created itself (never one that was there) and moves it to its name at the end, never
// over an existing file: "name (2).ext" and so on. It stops when the file would not fit in the
// free space, on any network or HTTP failure and on cancel, leaving no ".part" behind. The
// running downloads show in the program (`active`); a desktop notification tells how each
// ended.
//
// The network replies are read on the UI thread, which only hands the bytes on: each download's
// file is written on the writer thread (PartFileWriter), and a download whose writes fall behind
// stops reading until the disk catches up. `active` changes at most every kProgressInterval while
// bytes arrive, and at once when a download starts or ends.
//
// Owns: the running downloads, each with its own network client and file writer, and the writer
// thread, stopped and joined when the application object goes. One instance (the QML singleton is
// the same object). UI thread.

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

class QJSEngine;
class QNetworkAccessManager;
class QNetworkReply;
class QQmlEngine;

class StreamDownloads : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Each {id, name, received, total, fraction (-1 while the size is unknown)}.
    Q_PROPERTY(QVariantList active READ active NOTIFY activeChanged FINAL)

public:
    using Headers = QMap<QString, QString>;
    using Notifier = std::function<void(const QString& summary, const QString& body)>;

    // The longest the shown progress lags behind the bytes received.
    static constexpr std::chrono::milliseconds kProgressInterval{100};

    ~StreamDownloads() override;

    static StreamDownloads& instance();
    static StreamDownloads* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // Starts the download; false when it cannot start (the checks of StreamDownload::start are
    // the caller's): no folder, or no ".part" file could be made.
    bool start(const QUrl& url, const QString& name, const Headers& headers);
    Q_INVOKABLE void cancel(int id);

    QVariantList active() const;

    // ---- for tests ----
    // The folders in place of Downloads and Music; empty strings put the standard ones back.
    void setFoldersForTesting(const QString& videos, const QString& audio);
    // Replaces the desktop notification; empty puts it back.
    void setNotifierForTesting(Notifier notifier);

Q_SIGNALS:
    void activeChanged();
    // A download ended: the file's path, or empty when it failed or was cancelled.
    void finished(int id, const QString& path);

private:
    struct Job;

    StreamDownloads();
    static void stopWriterThread();
    QString folderFor(bool audio) const;
    void onMetaData(Job& job);
    void onData(Job& job);
    // Hands what the reply holds to the writer, within the free space.
    void takeData(Job& job);
    void onWritten(Job& job, qint64 bytes);
    void onFinished(Job& job);
    void onClosed(Job& job, bool ok);
    // Moves the finished ".part" to the first free name.
    void place(Job& job);
    // Stops the job, removes its ".part", says why (no text: cancelled, nothing said).
    void fail(Job& job, const QString& reason);
    void end(Job& job, const QString& path);
    void notify(const QString& summary, const QString& body);

    QThread m_writerThread;
    QTimer m_progressTimer;
    QList<std::shared_ptr<Job>> m_jobs;
    int m_nextId = 1;
    QString m_videoFolder;
    QString m_audioFolder;
    Notifier m_notifier;
};
