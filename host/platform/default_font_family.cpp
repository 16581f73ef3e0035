#include "host/platform/default_font_family.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>

void default_font_family::pinToResolvedFace() {
    QFont font = QGuiApplication::font();
    const QString face = QFontInfo(font).family();
    if (face.isEmpty() || face == font.family()) {
        return;
    }
    font.setFamily(face);
    QGuiApplication::setFont(font);
}
