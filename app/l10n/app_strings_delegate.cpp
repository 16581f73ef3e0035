/*
 * Matches on language alone, so en_US and en_GB both pass; load() ignores its locale and never
 * calls isSupported().
 */
#include "app/l10n/app_strings_delegate.h"

#include "app/l10n/app_strings_en.h"

bool AppStringsDelegate::isSupported(const QLocale& locale) const {
    return locale.language() == QLocale::English;
}

const AppStrings& AppStringsDelegate::load(const QLocale& locale) const {
    Q_UNUSED(locale);
    AppStrings::setCurrent(AppStringsEn::instance());
    return AppStrings::current();
}
