#pragma once

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// The shape of the library's loading placeholders: eight cells of the video grid (each at most
// 260 pixels wide, 12 apart across and 14 down, width to height 1.28) or eight list rows.
// Pure functions reached from QML; UI thread.
class LibrarySkeletonLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int placeholders READ placeholders CONSTANT FINAL)
    Q_PROPERTY(double maxCellWidth READ maxCellWidth CONSTANT FINAL)
    Q_PROPERTY(double rowSpacing READ rowSpacing CONSTANT FINAL)
    Q_PROPERTY(double columnSpacing READ columnSpacing CONSTANT FINAL)

public:
    static constexpr int kPlaceholders = 8;
    static constexpr double kMaxCellWidth = 260.0;
    static constexpr double kColumnSpacing = 12.0;
    static constexpr double kRowSpacing = 14.0;
    static constexpr double kAspect = 1.28;

    using QObject::QObject;

    int placeholders() const { return kPlaceholders; }
    double maxCellWidth() const { return kMaxCellWidth; }
    double rowSpacing() const { return kRowSpacing; }
    double columnSpacing() const { return kColumnSpacing; }

    // Cells per row for an available width (at least one).
    Q_INVOKABLE static int columns(double width);
    // The size of one cell for an available width.
    Q_INVOKABLE static QSizeF cellSize(double width);
};
