#pragma once

// How the video lists are laid out, shared by the home screen and the folder screen: the grid
// column count under "library_grid_columns" (0 means automatic) and the list-view switch under
// "library_list_view". Single values, written without a queue. Static; UI thread. The setters
// fail with PreferenceWriteError when the preferences store refuses the write.

#include <qcoro/qcorotask.h>

class ViewPreference {
public:
    // The stored count; 0 (automatic) when absent or not an integer.
    static int gridColumns();
    static QCoro::Task<void> setGridColumns(int count);
    // The stored switch; false when absent or not a boolean.
    static bool listMode();
    static QCoro::Task<void> setListMode(bool on);
};
