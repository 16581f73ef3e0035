#pragma once

// The real desktop shell of the Linux build: FFmpeg for properties and thumbnails, the
// freedesktop trash, the file manager over D-Bus and the user-dirs folders. Created on the UI
// thread; the worker methods keep no state between calls and may run on several threads at
// once. reveal must be called on the UI thread.

#include "host/platform/shell_services.h"

#include <memory>

class FileManagerReveal;

class SystemShellServices final : public ShellServices {
public:
    SystemShellServices();
    ~SystemShellServices() override;

    // The paths of one call are probed in parallel on at most this many threads of the call's
    // own, joined before it returns.
    static constexpr int kMaxProbeThreads = 8;

    std::vector<std::optional<MediaProbe>> probe(const QStringList& paths,
                                                 std::stop_token stop) override;
    QByteArray thumbnailJpeg(const QString& path, int width, int height,
                             std::stop_token stop) override;
    QStringList recycle(const QStringList& paths) override;
    void reveal(const QString& path, std::function<void(bool shown)> done) override;
    std::vector<std::pair<QString, QString>> knownFolders() override;

private:
    std::unique_ptr<FileManagerReveal> reveal_;
};
