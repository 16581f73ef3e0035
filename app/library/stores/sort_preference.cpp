/*
 * Converts a single sort order to and from its stored name, so changing the names in
 * LibrarySortOrderLabel would make load() fall back for values saved earlier.
 */
#include "app/library/stores/sort_preference.h"

#include "app/library/library_sort_order_label.h"
#include "app/platform/preferences.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"

LibrarySortOrder SortPreference::load() {
    const std::optional<QString> stored =
        Preferences::instance().getString(PreferenceKeys::librarySortOrder);
    if (!stored) {
        return LibrarySortOrder::dateNewest;
    }
    return LibrarySortOrderLabel::fromName(*stored).value_or(LibrarySortOrder::dateNewest);
}

// Nothing is awaited before the commit; a refused write reaches the caller through the task.
QCoro::Task<void> SortPreference::save(LibrarySortOrder order) {
    PreferenceBatch batch;
    batch.set(PreferenceKeys::librarySortOrder, LibrarySortOrderLabel::name(order));
    batch.commit();
    co_return;
}
