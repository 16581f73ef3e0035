#include "app/network/cast_session.h"

#include "app/network/cast_logging.h"
#include "app/network/chromecast_exception.h"
#include "app/network/media_mime_type.h"
#include "app/network/socket_exception.h"
#include "app/network/upnp.h"

#include <qcoro/qcorotimer.h>

#include <stdexcept>

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {
const QString kNotCasting = QStringLiteral("not casting");
} // namespace

CastSession::CastSession(CastTarget target, std::unique_ptr<LocalMediaServer> server,
                         CastSessionOptions options)
    : target_(std::move(target)),
      server_(server ? std::move(server) : std::make_unique<LocalMediaServer>()),
      options_(std::move(options)) {}

CastSession::~CastSession() = default;

QCoro::Task<void> CastSession::start(std::optional<QString> file, microseconds position,
                                     QString title, std::optional<QUrl> url) {
    const std::shared_ptr<CastSession> self = shared_from_this();
    if (stopped_) {
        co_return;
    }
    try {
        // An opened file arrives as a file: URL, which no receiver can fetch.
        if (!file && url && url->isLocalFile()) {
            file = url->toLocalFile();
        }
        QUrl media;
        QString mimeType;
        if (file) {
            mimeType = mediaMimeType(*file);
            media = co_await server_->serve(*file, target_.host());
        } else {
            if (!url) {
                throw std::invalid_argument("a cast needs a file or a URL");
            }
            media = *url;
            mimeType = mediaMimeType(url->path());
        }
        if (stopped_) {
            co_return;
        }
        if (const std::optional<ChromecastDevice>& device = target_.chromecast()) {
            session_ = std::make_unique<ChromecastSession>(*device, options_.chromecastLimits);
            if (options_.chromecastConnector) {
                session_->connector = options_.chromecastConnector;
            }
            co_await session_->start(media, mimeType, duration_cast<milliseconds>(position), title);
        } else {
            co_await startOnRenderer(media, mimeType, position, title);
        }
    } catch (...) {
        // A start cut short by stop ends quietly; the caller has moved on.
        if (stopped_) {
            co_return;
        }
        throw;
    }
}

QCoro::Task<void> CastSession::startOnRenderer(QUrl url, QString mimeType, microseconds position,
                                               QString title) {
    const UpnpDevice renderer = *target_.dlna();
    rendererReached_ = true;
    co_await Upnp::setMedia(renderer, url, mimeType, title);
    if (stopped_) {
        co_return;
    }
    co_await Upnp::play(renderer);
    if (stopped_ || position <= seekThreshold) {
        co_return;
    }
    // Renderers drop a seek until their stream runs, hence the wait; stop ends it at once.
    co_await wait(options_.seekDelay);
    if (stopped_) {
        co_return;
    }
    co_await seekOnRenderer(renderer, duration_cast<milliseconds>(position));
}

QCoro::Task<void> CastSession::seekOnRenderer(UpnpDevice renderer, milliseconds target) {
    // A renderer whose stream does not run yet (a slow start, a loaded machine) takes the seek
    // and plays from the beginning all the same: seek again while it stands short of the target.
    for (int attempt = 1;; ++attempt) {
        bool reached = false;
        try {
            co_await Upnp::seek(renderer, target);
            if (stopped_) {
                co_return;
            }
            const std::optional<milliseconds> at = co_await Upnp::position(renderer);
            // A renderer that gives no time is taken at its word.
            reached = !at || *at + seekSlack >= target;
        } catch (const std::exception&) {
            // Some renderers refuse a seek, or the position during one, while their stream
            // starts.
        }
        if (stopped_ || reached) {
            co_return;
        }
        if (attempt == seekAttempts) {
            // The cast goes on from where the renderer stands.
            qCDebug(lcCast) << "the renderer did not seek to the start position";
            co_return;
        }
        co_await wait(options_.seekRetryDelay);
        if (stopped_) {
            co_return;
        }
    }
}

QCoro::Task<void> CastSession::wait(milliseconds time) {
    QTimer delay;
    delay.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the renderer gets its full time.
    delay.setTimerType(Qt::PreciseTimer);
    pendingWait_ = &delay;
    delay.start(time);
    co_await delay;
    pendingWait_ = nullptr;
}

QCoro::Task<void> CastSession::play() {
    return control(true);
}

QCoro::Task<void> CastSession::pause() {
    return control(false);
}

QCoro::Task<void> CastSession::control(bool resume) {
    const std::shared_ptr<CastSession> self = shared_from_this();
    // One co_await per call: g++ 12 mishandles a task chosen by ?: inside co_await.
    if (session_ && resume) {
        co_await session_->play();
    } else if (session_) {
        co_await session_->pause();
    } else if (!target_.dlna()) {
        throw ChromecastException(kNotCasting);
    } else if (resume) {
        co_await Upnp::play(*target_.dlna());
    } else {
        co_await Upnp::pause(*target_.dlna());
    }
}

QCoro::Task<void> CastSession::stop() {
    const std::shared_ptr<CastSession> self = shared_from_this();
    stopped_ = true;
    if (pendingWait_) {
        pendingWait_->start(0);
    }
    try {
        if (session_) {
            co_await session_->stop();
        } else if (target_.dlna() && rendererReached_) {
            co_await Upnp::stop(*target_.dlna());
        }
    } catch (const std::exception&) {
        // The receiver may be gone; the local server stops all the same.
        qCDebug(lcCast) << "the receiver did not stop";
    }
    co_await server_->stop();
}
