#pragma once

// The view pickers that the home screen and the folder screen share: one generic chooser over a
// glass sheet with a radio entry per value, and its two uses, the grid's columns and the sort
// order. Each answers the value chosen, or none when the sheet was dismissed (or could not be
// shown). Free functions; UI thread. `context` is the calling screen.

#include "app/library/library_sort_order.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The sheet of labels with the entry at `current` marked (-1 for none): the index chosen.
QCoro::Task<std::optional<int>> pickIndex(QObject* context, QStringList labels, int current);

template <class T>
QCoro::Task<std::optional<T>> pickOne(QObject* context, T current,
                                      std::function<QString(const T&)> label, QList<T> values) {
    QStringList labels;
    int marked = -1;
    for (int i = 0; i < values.size(); ++i) {
        labels.append(label(values.at(i)));
        if (values.at(i) == current) {
            marked = i;
        }
    }
    auto picking = pickIndex(context, std::move(labels), marked);
    const std::optional<int> chosen = co_await picking;
    if (!chosen) {
        co_return std::nullopt;
    }
    co_return values.at(*chosen);
}

// Over 0 ("Automatic"), 2, 3 and 4.
QCoro::Task<std::optional<int>> pickGridColumns(QObject* context, int current);
// Over the eight orders in their declared order, by their labels.
QCoro::Task<std::optional<LibrarySortOrder>> pickSortOrder(QObject* context,
                                                           LibrarySortOrder current);
