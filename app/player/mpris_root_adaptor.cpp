/*
 * Answers questions about the program itself on the bus with fixed texts, and brings its windows
 * forward on Raise.
 */
#include "app/player/mpris_root_adaptor.h"

#include "app/player/mpris_service.h"

#include <QGuiApplication>
#include <QWindow>

MprisRootAdaptor::MprisRootAdaptor(MprisService* service) : QDBusAbstractAdaptor(service) {}

QString MprisRootAdaptor::identity() const {
    return QStringLiteral("Vexalune");
}

// The name of the program's .desktop file, without its suffix.
QString MprisRootAdaptor::desktopEntry() const {
    return QStringLiteral("vexalune");
}

void MprisRootAdaptor::Raise() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // A minimized window counts even if it is not reported visible; other hidden windows stay
        // hidden.
        if (window->isVisible() || window->windowState() == Qt::WindowMinimized) {
            window->showNormal();
            window->raise();
            window->requestActivate();
        }
    }
}
