#pragma once

// The host's side of "vexalune/pip": the main window itself becomes the floating picture, a
// small frameless window that stays on top of the others in the lower right corner of its screen,
// in the video's shape; "leave", a double click on it, or the application's restore control
// bring the whole window back with its flags, state and geometry. With automatic entry on, the
// window being minimised enters it instead. Each change of mode goes back on
// "vexalune/pip_events" as a one-way "mode" call with a bool.
//
// Uses the window, which outlives it. UI thread only.

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QWindow>

#include <optional>

class PipWindowHost : public QObject {
    Q_OBJECT
public:
    static constexpr int kMargin = 16;
    static constexpr int kMinWidth = 240;
    static constexpr int kMaxWidth = 480;

    PipWindowHost(engine::BinaryMessenger& messenger, QWindow& window, QObject* parent = nullptr);
    ~PipWindowHost() override;

    bool active() const { return saved_.has_value(); }
    void enter(QSize shape);
    void leave();

    // The floating window's place: a quarter of the screen's width (240 to 480), the shape's
    // height to it (at most half the screen's height), in the lower right corner.
    static QRect pipGeometry(QRect available, QSize shape);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Saved {
        QRect geometry;
        Qt::WindowStates states;
        Qt::WindowFlags flags;
    };

    void handleMethodCall(engine::MethodCall call, engine::MethodResult result);
    void onWindowState(Qt::WindowState state);
    QRect availableGeometry() const;

    engine::MethodChannel channel_;
    engine::MethodChannel events_;
    QWindow& window_;
    std::optional<Saved> saved_;
    QSize shape_{16, 9};
    bool autoEnter_ = false;
};
