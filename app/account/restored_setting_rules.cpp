/*
 * Picks the check by key: std::get_if yields null when the value holds another type, which refuses
 * it before the lookup in that key's own table or rule runs. Nothing is written or changed here.
 */
#include "app/account/restored_setting_rules.h"

#include "app/library/library_sort_order_label.h"
#include "app/look/app_theme.h"
#include "app/look/app_theme_mode.h"
#include "app/shell/app_language.h"
#include "app/stores/preference_keys.h"
#include "app/stores/shell_preference_keys.h"

bool RestoredSettingRules::accepts(const QString& key, const PreferenceValue& value) {
    if (key == PreferenceKeys::librarySortOrder) {
        const QString* name = std::get_if<QString>(&value);
        return name && LibrarySortOrderLabel::fromName(*name).has_value();
    }
    if (key == shell_keys::themeMode) {
        const QString* name = std::get_if<QString>(&value);
        return name && AppThemeModes::fromName(*name).has_value();
    }
    if (key == shell_keys::themeAccent) {
        const qint64* index = std::get_if<qint64>(&value);
        return index && AppTheme::isAccent(*index);
    }
    if (key == shell_keys::appLanguage) {
        const QString* code = std::get_if<QString>(&value);
        return code && AppLanguage::isSupportedCode(*code);
    }
    // A key without a branch above passes whatever type its value has, so a setting with a limited
    // range needs its own branch.
    return true;
}
