#pragma once

// One cast of what plays here to a receiver: start() hands the media to the target (a local
// file through the session's LocalMediaServer, a stream by its own URL), then play(), pause()
// and stop() drive it. A DLNA renderer gets SetAVTransportURI and Play, and a start position
// beyond 5 s as a Seek 2 s later, sent again (a few times, a second apart) while the renderer's
// position stands short of it; a Chromecast gets a ChromecastSession that loads the media at
// the position.
//
// Held in a std::shared_ptr (make it with std::make_shared): every running call keeps the
// session alive, so a caller may drop its pointer while stop() is still at work.
//
// Stop reaches only a receiver that start() reached: a start that failed before it spoke to the
// receiver (no local network, say) leaves whatever the receiver was playing alone. After stop,
// a start still running sends nothing more and ends quietly, the late Seek included.
//
// UI thread; everything runs on its event loop.

#include "app/network/cast_target.h"
#include "app/network/chromecast_session.h"
#include "app/network/chromecast_session_limits.h"
#include "app/network/local_media_server.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

struct CastSessionOptions {
    // The wait between Play and the Seek to the start position on a renderer.
    std::chrono::milliseconds seekDelay{2000};
    // The wait before a Seek is sent again.
    std::chrono::milliseconds seekRetryDelay{1000};
    ChromecastSessionLimits chromecastLimits;
    // The connection routine of the Chromecast session; empty: its own TLS connection.
    ChromecastSession::Connector chromecastConnector;
};

class CastSession : public std::enable_shared_from_this<CastSession> {
public:
    // Renderers seek to a start position only beyond this.
    static constexpr std::chrono::microseconds seekThreshold{5000000};
    // Seeks sent at most, and how far short of the target a renderer may stand after one.
    static constexpr int seekAttempts = 4;
    static constexpr std::chrono::milliseconds seekSlack{2000};

    CastSession(CastTarget target, std::unique_ptr<LocalMediaServer> server,
                CastSessionOptions options = {});
    ~CastSession();
    CastSession(const CastSession&) = delete;
    CastSession& operator=(const CastSession&) = delete;

    const CastTarget& target() const { return target_; }
    LocalMediaServer& server() const { return *server_; }
    // The Chromecast session, once start() made one.
    ChromecastSession* session() const { return session_.get(); }

    // Casts file (a local path), or else url, from position with the title; completes when the
    // receiver has taken the media. A file: URL is served as the file it names (receivers
    // cannot open it). Fails with SocketException "no local network" when no local address can
    // serve a file, with UpnpException or ChromecastException when the receiver refuses, and
    // with std::invalid_argument when neither file nor url is given.
    QCoro::Task<void> start(std::optional<QString> file, std::chrono::microseconds position,
                            QString title, std::optional<QUrl> url);
    // Resume and pause on the receiver; their failures propagate. A Chromecast target that has
    // no session yet fails with ChromecastException "not casting".
    QCoro::Task<void> play();
    QCoro::Task<void> pause();
    // Stops the receiver that start() reached, ignoring its failures, then the server. Never
    // fails.
    QCoro::Task<void> stop();

    bool stopped() const { return stopped_; }

private:
    QCoro::Task<void> startOnRenderer(QUrl url, QString mimeType,
                                      std::chrono::microseconds position, QString title);
    QCoro::Task<void> seekOnRenderer(UpnpDevice renderer, std::chrono::milliseconds target);
    // Waits the time; stop ends the wait at once.
    QCoro::Task<void> wait(std::chrono::milliseconds time);
    QCoro::Task<void> control(bool resume);

    CastTarget target_;
    std::unique_ptr<LocalMediaServer> server_;
    CastSessionOptions options_;
    std::unique_ptr<ChromecastSession> session_;
    QTimer* pendingWait_ = nullptr; // the wait before a Seek, while it runs
    bool rendererReached_ = false;
    bool stopped_ = false;
};
