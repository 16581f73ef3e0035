#pragma once

// Turns the positions of a seek drag into frame requests and holds the frame to show. The video
// is cut into buckets of one step (about 150 per video, never under a second) so nearby
// positions share a frame; at most one request is outstanding, a fast drag fetches only its
// newest position next, and the last kFrames frames stay in memory. Frames come from
// FrameService (the host's frames channel; a stream has no local file and so no frames).
//
// Owned by the player screen for its life (setMedia at each item, dispose at its close). Lives on
// the UI thread; the fetch loop runs on its event loop.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include "app/async/alive_guard.h"

#include <chrono>
#include <functional>
#include <list>
#include <optional>
#include <unordered_map>

class SeekPreviewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen owns the seek previews")
    // The encoded picture to show; empty while there is none.
    Q_PROPERTY(QByteArray frame READ frameBytes NOTIFY frameChanged)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY frameChanged)

public:
    static constexpr int kFrames = 80;
    static constexpr std::chrono::milliseconds kMinimumStep{1000};
    static constexpr int kBucketsPerVideo = 150;

    // The source of frames; FrameService::frameAt unless a test gives another.
    using FrameSource = std::function<QCoro::Task<std::optional<QByteArray>>(
        QString path, std::chrono::milliseconds position)>;
    using ReleaseSink = std::function<QCoro::Task<void>()>;

    explicit SeekPreviewController(QObject* parent = nullptr);
    SeekPreviewController(FrameSource source, ReleaseSink release, QObject* parent = nullptr);
    ~SeekPreviewController() override;

    const std::optional<QByteArray>& frame() const { return m_frame; }
    QByteArray frameBytes() const { return m_frame.value_or(QByteArray()); }
    bool hasFrame() const { return m_frame.has_value(); }
    std::chrono::milliseconds step() const { return m_step; }
    const std::optional<QString>& path() const { return m_path; }
    bool isDisposed() const { return m_disposed; }
    // The buckets held, least recently stored or shown first.
    QList<qint64> cachedBuckets() const;

    // Switches to a new video (none: previews off) with its duration: empty cache, no picture.
    void setMedia(std::optional<QString> path, std::chrono::milliseconds duration);
    // Asks for the frame of the position.
    Q_INVOKABLE void request(qint64 positionMs);
    void request(std::chrono::milliseconds position) { request(position.count()); }
    // Ends the previews: later answers are dropped, listeners are let go, the platform is told.
    void dispose();

Q_SIGNALS:
    void frameChanged();

private:
    QCoro::Task<void> drain();
    void show(std::optional<QByteArray> frame);
    void store(qint64 bucket, const QByteArray& frame);

    FrameSource m_source;
    ReleaseSink m_release;
    std::optional<QString> m_path;
    std::chrono::milliseconds m_step = std::chrono::milliseconds(2000);
    // Oldest first; a stored or found bucket moves to the back.
    std::list<std::pair<qint64, QByteArray>> m_cache;
    std::unordered_map<qint64, std::list<std::pair<qint64, QByteArray>>::iterator> m_index;
    std::optional<qint64> m_waitingBucket;
    bool m_draining = false;
    bool m_disposed = false;
    std::optional<QByteArray> m_frame;
    async::AliveGuard m_alive; // last: dies first
};
