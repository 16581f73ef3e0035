/*
 * Replaces the family of the application font with the face it resolves to, once on request and
 * again at each theme change of the watched window.
 */
#include "host/platform/default_font_family.h"

#include "host/platform/desktop_font_copies.h"

#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QWindow>

DefaultFontFamily::DefaultFontFamily(QWindow& window) : QObject(&window) {
    window.installEventFilter(this);
}

void DefaultFontFamily::pin() {
    desktop_font_copies::awaitLeftOut();
    apply(QGuiApplication::font());
}

QFont DefaultFontFamily::resolved(const QFont& font) {
    QFont pinned = font;
    const QString face = QFontInfo(font).family();
    if (!face.isEmpty()) {
        pinned.setFamily(face);
    }
    return pinned;
}

void DefaultFontFamily::apply(const QFont& font) {
    const QFont pinned = resolved(font);
    if (pinned != QGuiApplication::font()) {
        QGuiApplication::setFont(pinned);
    }
}

bool DefaultFontFamily::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ThemeChange) {
        // Starts from the desktop's font, because the application's own already names the pinned
        // face and would only resolve to itself again.
        apply(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    }
    return QObject::eventFilter(watched, event);
}
