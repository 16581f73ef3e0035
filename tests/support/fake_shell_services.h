#pragma once

// A ShellServices that records every call (with the thread it ran on) and answers what the
// test set up. Thumbnail jobs can be held at a gate. Safe on the worker threads.

#include "host/platform/shell_services.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace testing_support {

class FakeShellServices final : public ShellServices {
public:
    struct ThumbnailCall {
        QString path;
        int width = 0;
        int height = 0;
        std::thread::id thread;
    };

    // Answers, set before the calls.
    std::map<QString, MediaProbe> probes;     // a path not listed probes as null
    std::map<QString, QByteArray> thumbnails; // a path not listed has no thumbnail
    QStringList refusedByTrash;               // recycled paths not listed are gone
    std::vector<std::pair<QString, QString>> folders;
    QString throwingPath; // probe/thumbnail of this path throws

    // While closed, thumbnail jobs wait (ignoring their stop token when stubborn).
    void closeGate(bool stubborn = false);
    void openGate();
    // Waits until a thumbnail job is waiting at the gate (or the timeout passes).
    bool waitForJobAtGate(std::chrono::milliseconds timeout);

    std::vector<ThumbnailCall> thumbnailCalls() const;
    std::vector<QStringList> probeCalls() const;
    std::vector<QStringList> recycleCalls() const;
    QStringList revealCalls() const;
    // What reveal tells its caller (true by default).
    void setRevealShows(bool shows);
    std::vector<QString> events() const;
    void addEvent(const QString& event);

    std::vector<std::optional<MediaProbe>> probe(const QStringList& paths,
                                                 std::stop_token stop) override;
    QByteArray thumbnailJpeg(const QString& path, int width, int height,
                             std::stop_token stop) override;
    QStringList recycle(const QStringList& paths) override;
    void reveal(const QString& path, std::function<void(bool shown)> done) override;
    std::vector<std::pair<QString, QString>> knownFolders() override;

private:
    mutable std::mutex mutex_;
    std::condition_variable_any gateChanged_;
    bool gateClosed_ = false;
    bool stubborn_ = false;
    int waitingAtGate_ = 0;
    std::vector<ThumbnailCall> thumbnailCalls_;
    std::vector<QStringList> probeCalls_;
    std::vector<QStringList> recycleCalls_;
    QStringList revealCalls_;
    bool revealShows_ = true;
    std::vector<QString> events_;
};

} // namespace testing_support
