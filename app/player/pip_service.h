#pragma once

// Picture-in-picture over "vexalune/pip" and its mode changes from "vexalune/pip_events". On the
// desktop the host answers both: the window itself becomes a small floating picture. Every
// failing call is caught: isSupported and enter answer false, the others do nothing, so a
// platform without the channel behaves as one without picture-in-picture. It talks over the
// application's messenger (the one start-up gives DesktopMedia) unless given another. UI thread.

#include <qcoro/qcorotask.h>

#include <QObject>

namespace engine {
class BinaryMessenger;
}

class PipService : public QObject {
    Q_OBJECT

public:
    static QCoro::Task<bool> isSupported();
    static QCoro::Task<bool> enter(int width, int height);
    // The whole window back where it was (the desktop's restore control).
    static void leave();
    static void setAutoEnterOnLeave(bool on);
    static void setAspectRatio(int width, int height);

    // The mode changes: true when the floating window was entered, false when it was left. The
    // first use starts listening on the messenger.
    static PipService& modeChanges();

    // The messenger to use instead of the application's (tests); nullptr goes back to it.
    static void useMessenger(engine::BinaryMessenger* messenger);

Q_SIGNALS:
    void modeChanged(bool pip);

private:
    PipService() = default;
    void listen();

    engine::BinaryMessenger* m_listening = nullptr;
};
