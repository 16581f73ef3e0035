#pragma once

// The grid's layout rules for QML (VideoGrid.qml): the column count, the tile width and the row
// height, from VideoGrid and VideoGridTile. Stateless; the QML singleton; UI thread.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class VideoGridMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double margin READ margin CONSTANT FINAL)
    Q_PROPERTY(double columnSpacing READ columnSpacing CONSTANT FINAL)
    Q_PROPERTY(double rowSpacing READ rowSpacing CONSTANT FINAL)

public:
    explicit VideoGridMetrics(QObject* parent = nullptr);

    double margin() const;
    double columnSpacing() const;
    double rowSpacing() const;

    // The columns for the width inside the margins (`columns` below 1 = automatic).
    Q_INVOKABLE int columnsFor(double width, int columns) const;
    Q_INVOKABLE double tileWidthFor(double width, int columns) const;
    // The height of a grid tile of that width at the text scale.
    Q_INVOKABLE double tileExtent(double width, double textScale = 1.0) const;
};
