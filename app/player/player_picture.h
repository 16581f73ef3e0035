#pragma once

// How the player screen shows its picture and keeps sound and picture together: the aspect mode
// (kept in the "aspect" setting), the rotation in quarter turns and the mirror flag (the view's
// own, reset for each item), the picture adjustments "brightness", "contrast" and "saturation"
// (-100..100) and the audio delay, which go to libmpv only, and the frame steps. Nothing but the
// aspect is stored: the rest belongs to the open screen. Every libmpv failure is swallowed; the
// values shown are the ones set.
//
// Owned by the player screen; the player outlives it. UI thread.

#include "app/player/video_layout.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <array>

class AbstractMediaPlayer;

class PlayerPicture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen owns its picture")

    Q_PROPERTY(int aspect READ aspectIndex NOTIFY changed)
    Q_PROPERTY(QString aspectLabel READ aspectLabel NOTIFY changed)
    Q_PROPERTY(int rotation READ rotation NOTIFY changed)
    Q_PROPERTY(QString rotationLabel READ rotationLabel NOTIFY changed)
    Q_PROPERTY(bool mirror READ mirror WRITE setMirror NOTIFY changed)
    Q_PROPERTY(bool turnedOrMirrored READ turnedOrMirrored NOTIFY changed)
    Q_PROPERTY(int brightness READ brightness NOTIFY changed)
    Q_PROPERTY(int contrast READ contrast NOTIFY changed)
    Q_PROPERTY(int saturation READ saturation NOTIFY changed)
    // The three sliders' titles, in the order of Adjustment.
    Q_PROPERTY(QStringList adjustmentTitles READ adjustmentTitles NOTIFY changed)
    Q_PROPERTY(double audioDelay READ audioDelay NOTIFY changed)
    Q_PROPERTY(QString audioDelayLabel READ audioDelayLabel NOTIFY changed)

public:
    // The adjustments in the order the sheet lists them (and its Reset sends them).
    enum Adjustment { Brightness, Contrast, Saturation };
    Q_ENUM(Adjustment)
    static constexpr double kDelayStep = 0.1;

    explicit PlayerPicture(AbstractMediaPlayer& player, QObject* parent = nullptr);

    VideoAspect aspect() const { return m_aspect; }
    int aspectIndex() const { return VideoLayout::indexOf(m_aspect); }
    QString aspectLabel() const { return VideoLayout::label(m_aspect); }
    // Reads the "aspect" setting (when the screen opens).
    void loadAspect();
    // The next mode; stored in the settings at once.
    Q_INVOKABLE void cycleAspect();

    int rotation() const { return m_rotation; }
    // "0°", "90°", "180°", "270°".
    QString rotationLabel() const;
    bool mirror() const { return m_mirror; }
    bool turnedOrMirrored() const { return m_rotation != 0 || m_mirror; }
    // One quarter turn further (after 3, 0 again).
    Q_INVOKABLE void rotate();
    void setMirror(bool on);
    // Upright and unmirrored (each item starts so).
    void resetOrientation();

    int adjustment(Adjustment which) const { return m_adjustments.at(which); }
    int brightness() const { return adjustment(Brightness); }
    int contrast() const { return adjustment(Contrast); }
    int saturation() const { return adjustment(Saturation); }
    // A slider moved: rounded to a whole number, kept and sent.
    Q_INVOKABLE void setAdjustment(int which, double value);
    // The sheet's title of a row: the name, two spaces and the value ("Brightness  -15").
    Q_INVOKABLE QString adjustmentTitle(int which) const;
    QStringList adjustmentTitles() const;

    double audioDelay() const { return m_audioDelay; }
    // "Audio delay: 0.3s" (one decimal).
    QString audioDelayLabel() const;
    // Moves the sound by kDelayStep later (true) or earlier; sent with two decimals.
    Q_INVOKABLE void nudgeAudioDelay(bool later);

    // One frame forward or back (libmpv only); failures are ignored.
    QCoro::Task<void> stepFrame(bool forward);
    Q_INVOKABLE void step(bool forward);

    // Every adjustment to 0, the audio delay to 0, upright and unmirrored.
    Q_INVOKABLE void reset();

    // The text libmpv gets for a delay: two decimals, no sign on zero ("0.30", "-0.10", "0.00").
    static QString delayText(double seconds);

Q_SIGNALS:
    void changed();

private:
    void send(const char* property, const QString& value);

    AbstractMediaPlayer& m_player;
    VideoAspect m_aspect = VideoAspect::fit;
    int m_rotation = 0;
    bool m_mirror = false;
    std::array<int, 3> m_adjustments{0, 0, 0};
    double m_audioDelay = 0;
};
