#pragma once

// One plain value of the preferences store written the way music's options write it: a value of
// another type than the one written is kept aside (key + ".damaged") in the same transaction.
// Static; UI thread.

#include "app/platform/preferences.h"

#include <QString>

class StoredOption {
public:
    StoredOption() = delete;

    // The stored boolean, or `fallback` when absent or of another type.
    static bool flag(const QString& key, bool fallback);
    // Writes the value; throws PreferenceWriteError when the store refuses it.
    static void write(const QString& key, const PreferenceValue& value);
};
