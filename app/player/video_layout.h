#pragma once

// How the player screen fits the picture into its view: the five aspect modes (their labels,
// their fitting rules and forced ratios) and the box of the video item for a mode and a
// rotation. The item draws the picture stretched over its whole box (libmpv's own aspect
// keeping is off), and the view turns the box about its centre by the rotation, so this box is
// the one place where the picture's shape is decided. Pure functions, reached from QML as a
// singleton; any thread.

#include <QObject>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// In the order the menu cycles through them; the "aspect" setting stores the index.
enum class VideoAspect { fit, crop, stretch, wide, classic };

class VideoLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr int kAspectCount = 5;

    using QObject::QObject;

    // The mode at a stored index; fit for an index out of range.
    static VideoAspect aspectAt(int index);
    static int indexOf(VideoAspect aspect) { return static_cast<int>(aspect); }
    // The next mode of the menu's cycle (after classic, fit again).
    static VideoAspect next(VideoAspect aspect);
    // "Fit", "Fill (crop)", "Stretch", "16:9", "4:3".
    static QString label(VideoAspect aspect);
    // The ratio the mode forces on the picture (16:9, 4:3), none for the others.
    static std::optional<double> forcedRatio(VideoAspect aspect);

    // The video item's box in a view of viewWidth × viewHeight, before it is turned by
    // quarterTurns clockwise about its centre: fit (and the forced ratios) fit the picture
    // whole, crop covers the view, stretch fills it; a quarter turn swaps the box's sides. The
    // picture's own size may be unknown (0), then it counts as the view's shape.
    Q_INVOKABLE static QRectF box(double viewWidth, double viewHeight, double pictureWidth,
                                  double pictureHeight, int aspectIndex, int quarterTurns);
};
