#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The size rules of glass sheets: at most 640 wide, at most 9/16 of the height unless
// scroll-controlled (then the full height), further limited by the caller's fraction of the
// screen height; whether a drag down closes the sheet; and its fill. Pure functions reached from
// QML.
class GlassSheetLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr double kMaxWidth = 640.0;
    static constexpr double kDefaultHeightFraction = 9.0 / 16.0;
    static constexpr double kFlingVelocity = 700.0;
    static constexpr double kCloseFraction = 0.5;

    using QObject::QObject;

    // maxFraction <= 0 means no limit of the caller's.
    Q_INVOKABLE static double maxHeight(double available, bool scrollControlled,
                                        double maxFraction = 0.0);
    Q_INVOKABLE static double width(double available);
    // dragged: pixels pulled down; velocity: pixels per second, positive downwards.
    Q_INVOKABLE static bool closesOnRelease(double dragged, double sheetHeight, double velocity);
    // The sheet's fill: its own colour as given when it has one (the player's sheets pass an
    // opaque dark grey, which reads over any picture), else the glass sheet colour.
    Q_INVOKABLE static QColor fill(bool hasTint, const QColor& tint, const QColor& glassSheet);
};
