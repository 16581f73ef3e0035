#pragma once

// The player screen's picture-in-picture: whether the platform has it (asked once at the
// opening), whether the screen shows as the floating picture now (from the platform's mode
// changes), automatic entry when the user leaves while a video plays (not for audio, not with
// background play on), the picture's shape, entering from the menu and the desktop's restore.
// After close() nothing reaches the screen. UI thread.

#include "app/async/alive_guard.h"

#include <qcoro/qcorotask.h>

#include <QMetaObject>
#include <QObject>
#include <QSize>

#include <functional>

class ScreenPip : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // Whether leaving should enter picture-in-picture by itself now.
        std::function<bool()> autoEnterWanted;
        // The video's size as the player reports it (empty before it knows).
        std::function<QSize()> videoSize;
    };

    explicit ScreenPip(Hooks hooks, QObject* parent = nullptr);
    ~ScreenPip() override;

    bool supported() const { return m_supported; }
    bool on() const { return m_on; }

    // Asks whether the platform has picture-in-picture; once, when the screen opens.
    QCoro::Task<void> start();
    // Brings the platform up to date: automatic entry, the picture's shape.
    void syncAutoEnter();
    void syncAspect();
    // The menu's row: the floating picture, in the video's shape (16 by 9 before it is known).
    void enter();
    // The restore control: the whole window back.
    void leave();
    // The screen closes: automatic entry off when it still owns the player; once.
    void close(bool ownsPlayer);

Q_SIGNALS:
    // Supported or on changed.
    void changed();

private:
    void onMode(bool pip);

    Hooks m_hooks;
    bool m_supported = false;
    bool m_on = false;
    bool m_closed = false;
    QMetaObject::Connection m_modes;
    async::AliveGuard m_alive; // last: dies first
};
