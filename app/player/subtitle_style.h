#pragma once

// How subtitles are drawn, from the player settings: text colour (white, yellow or cyan), the
// dark box behind the text, size, weight, line height, the black outline (four sharp shadows
// and one soft one) and the place above the bottom edge. A plain value; QML reads it as the
// value type `subtitleStyle`. Any thread (fromPrefs: the UI thread, where the settings live).

#include <QColor>
#include <QMetaType>
#include <QtQml/qqmlregistration.h>

class SubtitleStyle {
    Q_GADGET
    QML_VALUE_TYPE(subtitleStyle)
    Q_PROPERTY(QColor color MEMBER color)
    // Transparent when there is no box.
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(bool hasBackground MEMBER hasBackground)
    Q_PROPERTY(int pixelSize MEMBER pixelSize)
    // 400 or 700.
    Q_PROPERTY(int weight MEMBER weight)
    Q_PROPERTY(double lineHeight MEMBER lineHeight)
    Q_PROPERTY(bool outline MEMBER outline)
    // The sharp shadows' offset from the letters, and the soft one's blur radius.
    Q_PROPERTY(double outlineOffset MEMBER outlineOffset)
    Q_PROPERTY(double outlineBlur MEMBER outlineBlur)
    // Distances of the text from the view's sides and bottom.
    Q_PROPERTY(int sideMargin MEMBER sideMargin)
    Q_PROPERTY(int bottomMargin MEMBER bottomMargin)

public:
    // The style of the current player settings.
    static SubtitleStyle fromPrefs();
    // The text colour of a "subColor" value (white for one out of range).
    static QColor colorFor(int subColor);
    // The distance from the bottom for a "subPos" value: 24, 96 or 200.
    static int bottomMarginFor(int subPos);

    bool operator==(const SubtitleStyle&) const = default;

    QColor color = Qt::white;
    QColor background = Qt::transparent;
    bool hasBackground = false;
    int pixelSize = 32;
    int weight = 400;
    double lineHeight = 1.4;
    bool outline = false;
    double outlineOffset = 1.5;
    double outlineBlur = 4;
    int sideMargin = 16;
    int bottomMargin = 24;
};

Q_DECLARE_METATYPE(SubtitleStyle)
