/*
 * Holds back the window, early forwards and deferred start-up work until there is something to
 * show, then releases them in stages. setRootSource() loads the root item, onStatusChanged() shows
 * the window and delivers the waiting forwards, and onFirstFrame() runs the deferred work. Flags
 * let each stage happen once. shutdown() stops the workers before the view goes and leaves null
 * pointers, which most entry points test.
 */
#include "host/host_window.h"

#include "host/desktop_channel_host.h"
#include "host/frames_channel_host.h"
#include "host/pip_window_host.h"
#include "host/platform/default_font_family.h"
#include "host/platform/host_log.h"
#include "host/platform/instance_protocol.h"
#include "host/platform/qt_window_control.h"
#include "host/platform/title_bar_theme.h"

#include "app/platform/startup_trace.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

QColor HostWindow::backdropColor() {
    return QColor(0x10, 0x10, 0x14);
}

HostWindow::HostWindow(engine::BinaryMessenger& messenger, std::shared_ptr<ShellServices> shell)
    : view_(std::make_unique<QQuickView>()), control_(std::make_unique<QtWindowControl>(*view_)) {
    view_->setTitle(QStringLiteral("Vexalune"));
    view_->setColor(backdropColor());
    view_->setGeometry(kInitialGeometry);
    view_->setMinimumSize(kMinimumSize);
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    connect(view_.get(), &QQuickView::statusChanged, this, &HostWindow::onStatusChanged);
    connect(view_.get(), &QQuickWindow::sceneGraphError, this,
            [this](QQuickWindow::SceneGraphError, const QString& message) {
                // Without a handler Qt would abort; nothing can be shown, so end cleanly.
                qCCritical(lcHost) << "the window cannot render:" << message;
                // Set before the signal, so a root item that becomes ready later no longer shows
                // the window.
                rootFailed_ = true;
                Q_EMIT rootFailed(QStringLiteral("the window cannot render: ") + message);
            });
    // Render thread: the window's graphics and its first frame, for the start-up's marks.
    connect(
        view_.get(), &QQuickWindow::sceneGraphInitialized, this,
        [] { startup_trace::mark("window graphics"); },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    // Direct, so the time is taken at the swap itself and not when the UI thread gets round to it.
    // The lambda may run on the render thread and therefore touches no member.
    connect(
        view_.get(), &QQuickWindow::frameSwapped, this,
        [] { startup_trace::mark("window first frame"); },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    // The title bar's colour scheme comes over the session bus: read once the first frame shows.
    afterFirstFrame([this] {
        titleBar_ = std::make_unique<TitleBarTheme>(*view_);
        titleBar_->start();
    });
    // If a worker thread cannot start, the exception leaves the constructor and ~HostWindow does
    // not run; the members built so far clean up by themselves.
    channelHost_ = std::make_unique<DesktopChannelHost>(messenger, std::move(shell), *control_);
    framesHost_ = std::make_unique<FramesChannelHost>(messenger);
    pipHost_ = std::make_unique<PipWindowHost>(messenger, *view_);
    // Valid only as long as the view, which is why setRootSource() tests view_ before using it.
    defaultFont_ = new DefaultFontFamily(*view_);
}

// After an earlier shutdown() this finds only null pointers and does nothing.
HostWindow::~HostWindow() {
    shutdown(QDeadlineTimer(std::chrono::seconds(1)));
}

QQmlEngine* HostWindow::qmlEngine() {
    return view_ ? view_->engine() : nullptr;
}

// Must not be called after shutdown(), when there is no view left to refer to.
QQuickWindow& HostWindow::window() {
    return *view_;
}

void HostWindow::setRootSource(const QUrl& source) {
    if (!view_) {
        return;
    }
    // Set even if loading then fails: that failure is reported through rootFailed, and runEntry()
    // must not add a report of a missing root item.
    hasRootSource_ = true;
    // Comes before setSource(), which can build a local root item before it returns.
    defaultFont_->pin();
    view_->setSource(source);
    // A compiled or local root is ready at once; a remote one reports through statusChanged.
    onStatusChanged();
}

// One load can bring two calls, from the signal during setSource() and from the direct call after
// it. The flags turn the second away, so the window is shown, or the failure reported, once. Null
// and Loading set no flag and leave the way open for a later change.
void HostWindow::onStatusChanged() {
    if (!view_ || rootShown_ || rootFailed_) {
        return;
    }
    switch (view_->status()) {
    case QQuickView::Ready:
        if (view_->rootObject()) {
            // Set before the forwards are delivered, since handleForwardFrame() would otherwise
            // put each one back in the waiting list.
            rootShown_ = true;
            view_->show();
            startup_trace::mark("window shown");
            // Queued from the render thread: by then the frame is on screen.
            connect(
                view_.get(), &QQuickWindow::frameSwapped, this, &HostWindow::onFirstFrame,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
            Q_EMIT rootShown();
            auto pending = std::move(pendingForwards_);
            for (const auto& [tag, payload] : pending) {
                handleForwardFrame(tag, payload);
            }
        }
        break;
    case QQuickView::Error: {
        rootFailed_ = true;
        QStringList errors;
        for (const QQmlError& error : view_->errors()) {
            qCCritical(lcHost) << "root item:" << error.toString();
            errors << error.toString();
        }
        Q_EMIT rootFailed(QStringLiteral("the root item cannot be created: ") +
                          errors.join(QStringLiteral("; ")));
        break;
    }
    case QQuickView::Null:
    case QQuickView::Loading:
        break;
    }
}

// Work runs in the order it was handed in, so the title bar set up by the constructor comes before
// anything a caller adds. Once the first frame has been shown, it runs inside this call.
void HostWindow::afterFirstFrame(std::function<void()> work) {
    if (firstFrameShown_) {
        work();
        return;
    }
    afterFirstFrame_.push_back(std::move(work));
}

void HostWindow::onFirstFrame() {
    // The queued call can still arrive after shutdown() has dropped the view.
    if (firstFrameShown_ || !view_) {
        return;
    }
    // Set before the loop, so work that itself calls afterFirstFrame() runs at once instead of
    // landing in a list that is no longer read.
    firstFrameShown_ = true;
    auto pending = std::move(afterFirstFrame_);
    for (const auto& work : pending) {
        work();
    }
    Q_EMIT firstFrameShown();
}

bool HostWindow::handleForwardFrame(std::uint32_t tag, const QByteArray& payload) {
    if (tag != instance_protocol::kForwardTag || !channelHost_) {
        return false;
    }
    if (!rootShown_) {
        // The application installs its "openFiles" handler before its root item exists; what
        // arrives earlier would otherwise be lost.
        pendingForwards_.emplace_back(tag, payload);
        // True means taken, not handled: the result of the later delivery does not reach the
        // sender.
        return true;
    }
    return channelHost_->handleForward(tag, payload);
}

bool HostWindow::shutdown(QDeadlineTimer deadline) {
    if (channelHost_) {
        workersEnded_ = channelHost_->stopWorkers(deadline);
        channelHost_.reset();
    }
    if (framesHost_) {
        // stopWorker() stands left of && so that it runs even when the first host's workers did
        // not end. The deadline is a fixed point in time: if the first host used 600 ms of a
        // second, 400 ms are left here.
        workersEnded_ = framesHost_->stopWorker(deadline) && workersEnded_;
        framesHost_.reset();
    }
    // These were built with a reference to the view, so they go before it.
    pipHost_.reset();
    control_.reset();
    titleBar_.reset();
    view_.reset();
    // Kept in a member so that a repeated call reports the first outcome again.
    return workersEnded_;
}
