#pragma once

// The main window: a Qt Quick view that hosts the application's root item, with the desktop
// channel host beside it. Hidden until the application's root item exists (a hidden Qt window
// never renders, so the window shows with the application's first frame), painted in the
// backdrop colour from the start so no white flash shows, with the frames channel host (seek
// previews) and the picture-in-picture host (the window as a floating picture) beside it. Its title
// bar follows the desktop's light or dark preference (TitleBarTheme), asked once the first frame
// is on screen so the session bus stays off the start-up's critical path. Forwards from other
// launches that arrive before then wait and are delivered once the window is shown.
//
// Owns the view and the two channel hosts; they go first at shutdown, so their workers
// are stopped and joined while the view still exists. UI thread only.

#include "engine/binary_messenger.h"
#include "engine/engine_view.h"
#include "host/platform/shell_services.h"

#include <QByteArray>
#include <QColor>
#include <QDeadlineTimer>
#include <QObject>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class DefaultFontFamily;
class DesktopChannelHost;
class FramesChannelHost;
class PipWindowHost;
class QQuickView;
class QQuickWindow;
class QtWindowControl;
class TitleBarTheme;

class HostWindow final : public QObject, public engine::EngineView {
    Q_OBJECT
public:
    static constexpr QRect kInitialGeometry{10, 10, 1280, 760};
    static constexpr QSize kMinimumSize{420, 520};
    // The colour of the application's backdrop before its first frame.
    static QColor backdropColor();

    // Creates the hidden window, its view and the channel host; throws std::system_error when
    // a worker thread cannot be started.
    HostWindow(engine::BinaryMessenger& messenger, std::shared_ptr<ShellServices> shell);
    ~HostWindow() override;

    // engine::EngineView
    QQmlEngine* qmlEngine() override;
    void setRootSource(const QUrl& source) override;
    void afterFirstFrame(std::function<void()> work) override;

    QQuickWindow& window();
    DesktopChannelHost* channelHost() const { return channelHost_.get(); }

    // True once the root item's first frame is on screen.
    bool isFirstFrameShown() const { return firstFrameShown_; }
    // True once the root item exists and the window was shown.
    bool isRootShown() const { return rootShown_; }
    // True once setRootSource was called.
    bool hasRootSource() const { return hasRootSource_; }

    // A frame from another launch; see DesktopChannelHost::handleForward. Taken frames that
    // arrive before the root item exists are kept until it does.
    bool handleForwardFrame(std::uint32_t tag, const QByteArray& payload);

    // Stops the channel host's workers (waiting for running jobs until the deadline), then
    // destroys the channel host and the view. True when every worker thread ended.
    bool shutdown(QDeadlineTimer deadline);

Q_SIGNALS:
    // The window was shown with the root item.
    void rootShown();
    // The root item's first frame is on screen (after rootShown).
    void firstFrameShown();
    // The root item could not be created, or the window cannot render: the program cannot show
    // anything and should end. The reason is for the report.
    void rootFailed(const QString& reason);

private:
    void onStatusChanged();
    void onFirstFrame();

    std::unique_ptr<QQuickView> view_;
    std::unique_ptr<QtWindowControl> control_;
    std::unique_ptr<TitleBarTheme> titleBar_;
    std::unique_ptr<DesktopChannelHost> channelHost_;
    std::unique_ptr<FramesChannelHost> framesHost_;
    std::unique_ptr<PipWindowHost> pipHost_;
    // Owned by the view.
    DefaultFontFamily* defaultFont_ = nullptr;
    std::vector<std::pair<std::uint32_t, QByteArray>> pendingForwards_;
    std::vector<std::function<void()>> afterFirstFrame_;
    bool hasRootSource_ = false;
    bool rootShown_ = false;
    bool firstFrameShown_ = false;
    bool rootFailed_ = false;
    bool workersEnded_ = true;
};
