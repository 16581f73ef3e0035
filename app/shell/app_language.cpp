#include "app/shell/app_language.h"

#include "app/l10n/app_strings_en.h"
#include "app/platform/preferences.h"
#include "app/stores/shell_preference_keys.h"

namespace {
const QLocale& english() {
    static const QLocale value(QLocale::English);
    return value;
}

QLocale& current() {
    static QLocale value = english();
    return value;
}
} // namespace

AppLanguage& AppLanguage::instance() {
    static AppLanguage language;
    return language;
}

QLocale AppLanguage::locale() {
    return current();
}

const QList<QLocale>& AppLanguage::supportedLocales() {
    static const QList<QLocale> locales = {english()};
    return locales;
}

QLocale AppLanguage::supported(const QLocale& locale) {
    for (const QLocale& candidate : supportedLocales()) {
        if (candidate.language() == locale.language()) {
            return candidate;
        }
    }
    return english();
}

void AppLanguage::setLocale(const QLocale& locale) {
    if (current() != locale) {
        current() = locale;
        Q_EMIT instance().localeChanged();
    }
}

QCoro::Task<void> AppLanguage::load() {
    if (const std::optional<QString> code =
            Preferences::instance().getString(shell_keys::appLanguage)) {
        // Any ISO 639 form of the code, legacy aliases included, names the same language.
        const QLocale::Language language = QLocale::codeToLanguage(*code);
        QLocale chosen = english();
        for (const QLocale& candidate : supportedLocales()) {
            if (language != QLocale::AnyLanguage && candidate.language() == language) {
                chosen = candidate;
            }
        }
        setLocale(chosen);
    }
    AppStrings::setCurrent(AppStringsEn::instance());
    co_return;
}
