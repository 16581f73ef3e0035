/*
 * Reads and writes single preferences; a write compares the variant indexes of the stored and the
 * new value, and commits the set-aside and the new value together.
 */
#include "app/music/stored_option.h"

#include "app/stores/preference_batch.h"

bool StoredOption::flag(const QString& key, bool fallback) {
    return Preferences::instance().getBool(key).value_or(fallback);
}

void StoredOption::write(const QString& key, const PreferenceValue& value) {
    const std::optional<PreferenceValue> stored = Preferences::instance().get(key);
    PreferenceBatch batch;
    batch.keepAsideIf(stored && stored->index() != value.index(), key);
    batch.set(key, value);
    batch.commit();
}
