/*
 * Reads and writes two on/off preferences, where one without a stored value counts as off.
 */
#include "app/account/settings_service.h"

#include "app/platform/preferences.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"

namespace {
// Has nothing to wait for, yet is a coroutine: an exception from the commit is kept in the task
// and thrown where it is awaited, which is where SettingsScreenState catches it to set its switch
// back.
QCoro::Task<void> store(QString key, bool on) {
    PreferenceBatch batch;
    batch.set(key, on);
    batch.commit();
    co_return;
}
} // namespace

bool SettingsService::alwaysOpenExternally() {
    return Preferences::instance().getBool(PreferenceKeys::alwaysOpenExternally).value_or(false);
}

QCoro::Task<void> SettingsService::setAlwaysOpenExternally(bool on) {
    return store(PreferenceKeys::alwaysOpenExternally, on);
}

bool SettingsService::manageMediaOffered() {
    return Preferences::instance().getBool(PreferenceKeys::manageMediaOffered).value_or(false);
}

QCoro::Task<void> SettingsService::setManageMediaOffered() {
    return store(PreferenceKeys::manageMediaOffered, true);
}
