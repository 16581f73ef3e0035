#pragma once

// The video player's sleep timer: a countdown that pauses playback when it runs out, or the
// choice to stop at the end of the current video (which the screen's end-of-item handling
// reads). Never both. Its deadline is on the clock of the screen's timers, so tests move it on a
// fake clock; nothing is stored.
//
// Owned by the player screen, which closes it when it closes. UI thread.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ScreenTimer;
class ScreenTimers;

class SleepTimer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen owns its sleep timer")

    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool atEnd READ atEnd NOTIFY changed)
    Q_PROPERTY(bool off READ off NOTIFY changed)

public:
    // The sheet's countdown choices, in minutes.
    static constexpr std::array<int, 5> kChoices{15, 30, 45, 60, 90};

    // `fire` runs when the countdown runs out (the screen pauses its player).
    SleepTimer(ScreenTimers& timers, std::function<void()> fire, QObject* parent = nullptr);
    ~SleepTimer() override;

    // A countdown of `after`, or none; atEnd: stop at the end of the current video. Called
    // without arguments it clears everything.
    void set(std::optional<std::chrono::milliseconds> after = std::nullopt, bool atEnd = false);
    void clear() { set(); }
    // The sheet's rows: off, a countdown of minutes, the end of this video.
    Q_INVOKABLE void chooseOff() { clear(); }
    Q_INVOKABLE void chooseMinutes(int minutes);
    Q_INVOKABLE void chooseAtEnd() { set(std::nullopt, true); }

    bool atEnd() const { return m_atEnd; }
    bool off() const { return !m_atEnd && !m_deadline; }
    const std::optional<std::chrono::milliseconds>& deadline() const { return m_deadline; }
    bool running() const;
    // "When this video ends", "Off", or the minutes left rounded up ("30 min left", at least 1),
    // worked out now; it does not count down by itself.
    QString label() const;
    // The minutes the label shows for a countdown `left` from now.
    static int minutesLeft(std::chrono::milliseconds left);
    Q_INVOKABLE QString minutesLabel(int minutes) const;

    // Stops the countdown for good (the screen closes).
    void close();

Q_SIGNALS:
    void changed();

private:
    void onFired();

    ScreenTimers& m_timers;
    std::function<void()> m_fire;
    std::unique_ptr<ScreenTimer> m_timer;
    std::optional<std::chrono::milliseconds> m_deadline;
    bool m_atEnd = false;
    bool m_closed = false;
};
