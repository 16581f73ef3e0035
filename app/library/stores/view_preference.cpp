/*
 * Reads two layout settings straight from the preferences and writes each through its own batch.
 * The setters await nothing, so the write is finished when the call returns, and a failed commit
 * reaches whoever awaits the task.
 */
#include "app/library/stores/view_preference.h"

#include "app/platform/preferences.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"

#include <limits>

int ViewPreference::gridColumns() {
    const std::optional<qint64> stored =
        Preferences::instance().getInt(PreferenceKeys::libraryGridColumns);
    // The store holds 64-bit integers; 3000000000, say, does not fit an int and reads as 0 instead
    // of narrowing to a wrong count.
    if (!stored || *stored < std::numeric_limits<int>::min() ||
        *stored > std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(*stored);
}

QCoro::Task<void> ViewPreference::setGridColumns(int count) {
    PreferenceBatch batch;
    batch.set(PreferenceKeys::libraryGridColumns, qint64{count});
    batch.commit();
    co_return;
}

bool ViewPreference::listMode() {
    return Preferences::instance().getBool(PreferenceKeys::libraryListView).value_or(false);
}

QCoro::Task<void> ViewPreference::setListMode(bool on) {
    PreferenceBatch batch;
    batch.set(PreferenceKeys::libraryListView, on);
    batch.commit();
    co_return;
}
