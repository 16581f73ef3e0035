#pragma once

// The sort order of the video lists, shared by the home screen and the folder screen, under
// "library_sort_order" as the order's name. One value, written without a queue (no
// read-modify-write). Static; UI thread. save() fails with PreferenceWriteError when the
// preferences store refuses the write.

#include "app/library/library_sort_order.h"

#include <qcoro/qcorotask.h>

class SortPreference {
public:
    // The order whose name is stored; dateNewest when the key is absent or holds anything else.
    static LibrarySortOrder load();
    // Stores the order's name.
    static QCoro::Task<void> save(LibrarySortOrder order);
};
