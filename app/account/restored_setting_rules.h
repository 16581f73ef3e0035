#pragma once

// Which restored settings values their readers take as they are: a restore writes only those,
// so a value a reader would turn into its default leaves the present choice in place. Kept out
// of the backup document, which reads documents with Qt Core alone. UI thread or any thread.

#include "app/platform/preferences.h"

#include <QString>

class RestoredSettingRules {
public:
    RestoredSettingRules() = delete;

    // Whether the value of the settings key is one its reader accepts; true for keys that take
    // every value of their type.
    static bool accepts(const QString& key, const PreferenceValue& value);
};
