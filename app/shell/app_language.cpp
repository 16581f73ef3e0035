/*
 * Holds the process-wide interface locale in a function-local static that starts as English and
 * changes only through setLocale(). At load(), the stored code is looked up among the supported
 * locales, with English as the fallback, and the English texts are installed last.
 * isSupportedCode() uses the same lookup as load(), so the two agree on which codes count.
 */
#include "app/shell/app_language.h"

#include "app/l10n/app_strings_en.h"
#include "app/platform/preferences.h"
#include "app/stores/shell_preference_keys.h"

#include <optional>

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
        // Only the language is compared, so en_GB gives the list's own English entry, not en_GB
        // itself.
        if (candidate.language() == locale.language()) {
            return candidate;
        }
    }
    return english();
}

void AppLanguage::setLocale(const QLocale& locale) {
    // Without this test, a repeated load() of the same language would emit localeChanged() for
    // nothing.
    if (current() != locale) {
        current() = locale;
        Q_EMIT instance().localeChanged();
    }
}

namespace {

// The supported locale that the code names, if any.
std::optional<QLocale> localeOfCode(const QString& code) {
    // Any ISO 639 form of the code, legacy aliases included, names the same language.
    const QLocale::Language language = QLocale::codeToLanguage(code);
    std::optional<QLocale> chosen;
    for (const QLocale& candidate : AppLanguage::supportedLocales()) {
        // codeToLanguage() answers AnyLanguage for a code it doesn't know, which must not count as
        // a match.
        if (language != QLocale::AnyLanguage && candidate.language() == language) {
            chosen = candidate;
        }
    }
    return chosen;
}

} // namespace

bool AppLanguage::isSupportedCode(const QString& code) {
    return localeOfCode(code).has_value();
}

QCoro::Task<void> AppLanguage::load() {
    if (const std::optional<QString> code =
            Preferences::instance().getString(shell_keys::appLanguage)) {
        setLocale(localeOfCode(*code).value_or(english()));
    }
    AppStrings::setCurrent(AppStringsEn::instance());
    co_return;
}
