/*
 * Asks for one choice out of a list of rows and supplies the labels for the theme and the speeds.
 * pickTheme builds its rows from kThemeModes and hands them to choose, which goes to the replaced
 * chooser or to the QML dialog; the index that comes back selects from the same array. A dialog
 * that fails or closes without a usable answer ends as no choice, and the theme then stays as it
 * is.
 */
#include "app/account/settings_actions.h"

#include "app/l10n/app_strings.h"
#include "app/library/scan/desktop_media.h"
#include "app/look/app_theme.h"
#include "app/look/glass_dialog.h"

#include <QLoggingCategory>

#include <array>
#include <exception>

Q_LOGGING_CATEGORY(lcSettingsActions, "vexalune.settings")

namespace {

const QUrl kChoiceDialog(QStringLiteral("qrc:/Vexalune/account/ChoiceDialog.qml"));

// The position here is both the dialog row and the index that comes back, so row 2 means Dark.
constexpr std::array kThemeModes{AppThemeMode::System, AppThemeMode::Light, AppThemeMode::Dark,
                                 AppThemeMode::Black};

// Empty by default, which means the real dialog; being a function's static, it is built on first
// use.
SettingsActions::Chooser& chooser() {
    static SettingsActions::Chooser value;
    return value;
}

QCoro::Task<std::optional<int>> showChoiceDialog(QString title, QStringList labels, int current) {
    const int count = int(labels.size());
    QVariant answer;
    try {
        auto showing = showGlassDialog(kChoiceDialog, {{QStringLiteral("title"), title},
                                                       {QStringLiteral("labels"), labels},
                                                       {QStringLiteral("current"), current}});
        answer = co_await showing;
    } catch (const std::exception& error) {
        qCWarning(lcSettingsActions) << "The choice dialog could not be shown:" << error.what();
        co_return std::nullopt;
    }
    bool ok = false;
    const int index = answer.toInt(&ok);
    // Only a number that names a row passes: with four labels 0 to 3 do, while -1, 4 or text that
    // is no number count as no choice. Callers index their lists with the result without checking
    // the range again.
    if (!answer.isValid() || answer.isNull() || !ok || index < 0 || index >= count) {
        co_return std::nullopt;
    }
    co_return index;
}

} // namespace

QString SettingsActions::themeLabel(AppThemeMode mode) {
    const AppStrings& texts = AppStrings::current();
    switch (mode) {
    case AppThemeMode::System:
        return texts.themeSystem();
    case AppThemeMode::Light:
        return texts.themeLight();
    case AppThemeMode::Dark:
        return texts.themeDark();
    case AppThemeMode::Black:
        return texts.themeBlack();
    }
    return texts.themeSystem();
}

QString SettingsActions::speedLabel(double speed) {
    // 'g' drops a zero fraction (2 rather than 2.0) and keeps 1.5.
    return AppStrings::current().speedFactor(QString::number(speed, 'g', 4));
}

void SettingsActions::setChooserForTesting(Chooser value) {
    chooser() = std::move(value);
}

QCoro::Task<std::optional<int>> SettingsActions::choose(QString title, QStringList labels,
                                                        int current) {
    auto asking = chooser() ? chooser()(std::move(title), std::move(labels), current)
                            : showChoiceDialog(std::move(title), std::move(labels), current);
    co_return co_await asking;
}

QCoro::Task<void> SettingsActions::pickTheme() {
    QStringList labels;
    // Stays at the first row, System, if no entry equals the present mode.
    int current = 0;
    for (std::size_t i = 0; i < kThemeModes.size(); ++i) {
        labels.append(themeLabel(kThemeModes[i]));
        if (kThemeModes[i] == AppTheme::mode()) {
            current = int(i);
        }
    }
    auto asking = choose(AppStrings::current().themeTitle(), labels, current);
    const std::optional<int> chosen = co_await asking;
    if (chosen) {
        AppTheme::setMode(kThemeModes[std::size_t(*chosen)]);
    }
}

void SettingsActions::openRecycleBin() {
    DesktopMedia::openRecycleBin();
}
