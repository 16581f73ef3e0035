#pragma once

// The gestures over the player's picture, fed as plain events by the view's gesture layer (or a
// test): a tap shows or hides the controls once the double-tap interval has passed without a
// second tap; a double tap seeks by the step in the outer thirds or resets the zoom in the
// middle; a long press plays faster while held; a one-pointer drag seeks (horizontal, on release
// only) or sets the screen brightness (left half) or the system volume (right half); two
// pointers zoom and pan the picture. It also holds what the three indicators show: the
// brightness or volume bar (700 ms after the last change), the seek target, and the hold pill.
// Each gesture but the tap and the pinch obeys its setting ("gTap", "gHold", "gSeek",
// "gSwipe").
//
// Owned by the player screen; the player, controls and previews outlive it. UI thread.

#include "app/async/alive_guard.h"
#include "app/platform/abstract_media_player.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PlayerControlsState;
class ScreenTimer;
class ScreenTimers;
class SeekPreviewController;

class PlayerGestures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen owns its gestures")

    Q_PROPERTY(double zoom READ zoom NOTIFY changed)
    Q_PROPERTY(double panX READ panX NOTIFY changed)
    Q_PROPERTY(double panY READ panY NOTIFY changed)
    // The seek indicator: shown while a seek drag has a target.
    Q_PROPERTY(bool seeking READ seeking NOTIFY changed)
    Q_PROPERTY(QString seekTargetText READ seekTargetText NOTIFY changed)
    Q_PROPERTY(QString seekChangeText READ seekChangeText NOTIFY changed)
    // The brightness or volume indicator: kind 0 none, 1 brightness, 2 volume.
    Q_PROPERTY(int indicatorKind READ indicatorKind NOTIFY changed)
    Q_PROPERTY(double indicatorValue READ indicatorValue NOTIFY changed)
    Q_PROPERTY(QString indicatorIcon READ indicatorIcon NOTIFY changed)
    // The hold pill.
    Q_PROPERTY(bool holding READ holding NOTIFY changed)
    Q_PROPERTY(QString holdText READ holdText NOTIFY changed)

public:
    enum class DragMode { Seek, Brightness, Volume };
    enum class Indicator { None, Brightness, Volume };

    static constexpr double kDecisionDistance = 12;
    static constexpr double kMaxZoom = 4.0;
    static constexpr std::chrono::milliseconds kIndicatorTime{700};
    static constexpr std::chrono::milliseconds kMinimumSeekSpan{120000};

    // What a gesture asks of the rest of the screen.
    struct Hooks {
        std::function<void(double)> setBrightness; // the application's brightness, 0..1
        std::function<void(double)> setVolume;     // the system volume, 0..1
        std::function<void()> showControlsBriefly;
        std::function<void()> toggleControls;
        // A drag has become a seek, brightness or volume change, or a pinch has begun; and the
        // pointer gesture has ended, with its last focal point.
        std::function<void()> gestureStarted;
        std::function<void(QPointF)> gestureEnded;
    };

    PlayerGestures(AbstractMediaPlayer& player, PlayerControlsState& controls,
                   SeekPreviewController* previews, ScreenTimers& timers, Hooks hooks,
                   std::chrono::milliseconds doubleTapInterval, QObject* parent = nullptr);
    ~PlayerGestures() override;

    // The pointer gesture (one pointer is a drag): its start at a focal point, each update with
    // the pointers down, the focal point, the scale since the start and the layer's size, and its
    // end.
    Q_INVOKABLE void scaleStart(double x, double y);
    Q_INVOKABLE void scaleUpdate(int pointers, double x, double y, double scale, double width,
                                 double height);
    Q_INVOKABLE void scaleEnd();
    void scaleStart(QPointF focal) { scaleStart(focal.x(), focal.y()); }
    void scaleUpdate(int pointers, QPointF focal, double scale, QSizeF size) {
        scaleUpdate(pointers, focal.x(), focal.y(), scale, size.width(), size.height());
    }

    // A single tap: the controls toggle once the double-tap interval passes without another.
    Q_INVOKABLE void tap();
    // The second tap's press position, then the double tap over a layer of that width.
    Q_INVOKABLE void doubleTapDown(double x, double y);
    Q_INVOKABLE void doubleTap(double width);
    Q_INVOKABLE void longPressStart();
    Q_INVOKABLE void longPressEnd();

    double zoom() const { return m_zoom; }
    QPointF pan() const { return m_pan; }
    double panX() const { return m_pan.x(); }
    double panY() const { return m_pan.y(); }
    std::optional<DragMode> dragMode() const { return m_dragMode; }
    std::optional<std::chrono::milliseconds> seekTarget() const { return m_seekTarget; }
    bool seeking() const { return m_seekTarget.has_value(); }
    QString seekTargetText() const;
    QString seekChangeText() const;
    Indicator indicator() const { return m_indicator; }
    int indicatorKind() const { return static_cast<int>(m_indicator); }
    double indicatorValue() const { return m_indicatorValue; }
    QString indicatorIcon() const;
    bool holding() const { return m_holdSavedRate.has_value(); }
    QString holdText() const;
    const std::optional<double>& holdSavedRate() const { return m_holdSavedRate; }
    // While a hold runs, and until the player has taken the rate back: rate reports are not
    // the user's speed then.
    bool holdsRate() const { return m_holdSavedRate.has_value() || m_restoringRate; }
    bool tapPending() const;

    double brightness() const { return m_brightness; }
    double volume() const { return m_volume; }
    // The values the screen learns from outside (the application's brightness when it opens,
    // each system volume the listener reports).
    void setBrightness(double value) { m_brightness = value; }
    void setVolume(double value) { m_volume = value; }

    // The offset limited to the zoomed picture in a layer of the size.
    QPointF clampPan(QPointF offset, QSizeF size) const;
    // "2" for a whole number, else its shortest decimal ("1.5").
    static QString formatSpeed(double speed);

    // Stops the timers for good (the screen closes); the hold's rate is the screen's to restore.
    void close();

Q_SIGNALS:
    void changed();

private:
    void showIndicator(Indicator kind, double value);
    void decide(double dx, double dy, double width);

    AbstractMediaPlayer& m_player;
    PlayerControlsState& m_controls;
    SeekPreviewController* m_previews;
    Hooks m_hooks;
    std::unique_ptr<ScreenTimer> m_indicatorTimer;
    std::unique_ptr<ScreenTimer> m_tapTimer;
    std::chrono::milliseconds m_doubleTapInterval;

    double m_zoom = 1.0;
    double m_zoomAtStart = 1.0;
    QPointF m_pan;
    QPointF m_lastFocal;
    std::optional<QPointF> m_dragStart;
    std::optional<DragMode> m_dragMode;
    bool m_pinching = false;
    double m_brightness = 0.5;
    double m_volume = 0.5;
    double m_brightnessAtStart = 0.5;
    double m_volumeAtStart = 0.5;
    std::chrono::milliseconds m_positionAtStart{0};
    std::optional<std::chrono::milliseconds> m_seekTarget;
    Indicator m_indicator = Indicator::None;
    double m_indicatorValue = 0;
    std::optional<QPointF> m_doubleTapAt;
    std::optional<double> m_holdSavedRate;
    bool m_restoringRate = false;
    bool m_longPressed = false;
    bool m_closed = false;
    async::AliveGuard m_alive; // last: dies first
};
