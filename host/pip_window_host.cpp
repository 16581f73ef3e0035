/*
 * Turns a window into a small floating one and back, in answer to method calls, a double click or
 * a minimise. The saved geometry, states and flags double as the mode flag: entering fills them
 * only when they are empty, and leaving empties them and restores from them. The last usable shape
 * is kept between calls and decides the floating window's size. Every entry, and every exit that
 * finds something saved, sends a mode event on the second channel.
 */
#include "host/pip_window_host.h"

#include "app/platform/phone_channel_names.h"

#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace pc = phone_channels;
using engine::EncodableValue;

namespace {

// The shape of a {"width", "height"} argument, or none when either is missing or not positive.
std::optional<QSize> shapeOf(const EncodableValue& arguments) {
    const engine::EncodableMap* map = arguments.asMap();
    if (!map) {
        return std::nullopt;
    }
    const EncodableValue* width = map->find(pc::pipWidthArgument);
    const EncodableValue* height = map->find(pc::pipHeightArgument);
    const std::optional<std::int64_t> w = width ? width->asInteger() : std::nullopt;
    const std::optional<std::int64_t> h = height ? height->asInteger() : std::nullopt;
    // The cap of 100000 keeps both values inside the range of int for the casts below.
    if (!w || !h || *w <= 0 || *h <= 0 || *w > 100000 || *h > 100000) {
        return std::nullopt;
    }
    return QSize(int(*w), int(*h));
}

} // namespace

PipWindowHost::PipWindowHost(engine::BinaryMessenger& messenger, QWindow& window, QObject* parent)
    : QObject(parent), channel_(messenger, pc::pip), events_(messenger, pc::pipEvents),
      window_(window) {
    channel_.setMethodCallHandler([this](engine::MethodCall call, engine::MethodResult result) {
        handleMethodCall(std::move(call), std::move(result));
    });
    connect(&window_, &QWindow::windowStateChanged, this, &PipWindowHost::onWindowState);
    window_.installEventFilter(this);
}

PipWindowHost::~PipWindowHost() {
    // The handler captures this, so it is taken off the channel before the object goes.
    channel_.setMethodCallHandler({});
    window_.removeEventFilter(this);
}

QRect PipWindowHost::pipGeometry(QRect available, QSize shape) {
    if (shape.isEmpty()) {
        shape = QSize(16, 9);
    }
    const double aspect = double(shape.width()) / shape.height();
    int width = std::clamp(available.width() / 4, kMinWidth, kMaxWidth);
    int height = int(std::lround(width / aspect));
    // In a 1920 by 1080 area, a 16:9 shape gets width 480 and height 270, which is under the limit
    // of 540 and stays. A 9:16 shape would be 853 high at that width, so the height becomes 540
    // and the width follows as 304. The width can drop below kMinWidth this way, since the shape
    // is kept.
    if (height > available.height() / 2) {
        height = std::max(1, available.height() / 2);
        width = std::max(1, int(std::lround(height * aspect)));
    }
    // QRect's right and bottom are the last pixels inside, hence the added 1. A 480 by 270 picture
    // in a 1920 by 1080 area at the origin lands at 1424, 794.
    return QRect(available.right() + 1 - kMargin - width, available.bottom() + 1 - kMargin - height,
                 width, height);
}

QRect PipWindowHost::availableGeometry() const {
    const QScreen* screen = window_.screen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

void PipWindowHost::enter(QSize shape) {
    shape_ = shape.isEmpty() ? shape_ : shape;
    // A second entry while floating only reshapes and moves the window; saving again would replace
    // the real window's state with the floating one's.
    if (!saved_) {
        saved_ = Saved{window_.geometry(), window_.windowStates(), window_.flags()};
        if (saved_->states & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)) {
            window_.showNormal();
        }
        window_.setFlags(saved_->flags | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }
    window_.setGeometry(pipGeometry(availableGeometry(), shape_));
    window_.show();
    window_.raise();
    events_.invokeOneWay(pc::pipModeEvent, EncodableValue(true));
}

void PipWindowHost::leave() {
    if (!saved_) {
        return;
    }
    // The copy lets the saved state be emptied before the window is touched, so handlers run by
    // the calls below already see the mode as ended.
    const Saved saved = *saved_;
    saved_.reset();
    window_.setFlags(saved.flags);
    if (saved.states & Qt::WindowFullScreen) {
        window_.showFullScreen();
    } else if (saved.states & Qt::WindowMaximized) {
        window_.showMaximized();
    } else {
        // A window that was minimised on entry also comes back here, shown with its saved geometry
        // rather than as an icon.
        window_.showNormal();
        window_.setGeometry(saved.geometry);
    }
    window_.requestActivate();
    events_.invokeOneWay(pc::pipModeEvent, EncodableValue(false));
}

void PipWindowHost::onWindowState(Qt::WindowState state) {
    // Leaving the program while a video plays: the floating picture instead of an icon.
    if (state == Qt::WindowMinimized && autoEnter_ && !saved_) {
        enter(shape_);
    }
}

bool PipWindowHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && saved_ && event->type() == QEvent::MouseButtonDblClick) {
        leave();
        // Consumes the double click, so the window itself does not handle it as well.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PipWindowHost::handleMethodCall(engine::MethodCall call, engine::MethodResult result) {
    const QString& method = call.method;
    if (method == pc::pipIsSupportedMethod) {
        result.success(EncodableValue(true));
    } else if (method == pc::pipEnterMethod) {
        const std::optional<QSize> shape = shapeOf(call.arguments);
        // Arguments without a usable shape fall back to the last one kept.
        enter(shape.value_or(shape_));
        result.success(EncodableValue(true));
    } else if (method == pc::pipLeaveMethod) {
        leave();
        result.success();
    } else if (method == pc::pipAutoEnterMethod) {
        autoEnter_ = call.arguments.asBool().value_or(false);
        result.success();
    } else if (method == pc::pipAspectMethod) {
        // An unusable shape is ignored, yet the call still succeeds. A usable one is kept for the
        // next entry and applied at once while floating, without another mode event.
        if (const std::optional<QSize> shape = shapeOf(call.arguments)) {
            shape_ = *shape;
            if (saved_) {
                window_.setGeometry(pipGeometry(availableGeometry(), shape_));
            }
        }
        result.success();
    } else {
        result.notImplemented();
    }
}
