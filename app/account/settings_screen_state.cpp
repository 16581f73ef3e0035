/*
 * Holds what the settings page shows and carries its actions to the routines behind them. Four
 * flags are members, filled by load(), which the constructor starts; theme and gesture values are
 * read from AppTheme and PlayerPrefs at each call, so changed() is enough to redraw them. Work
 * that waits runs in detached coroutines, and those that come back to the page hold a QPointer or
 * an alive token and check it before touching the object. The replaceable key dialog and player
 * saver are shared by all instances.
 */
#include "app/account/settings_screen_state.h"

#include "app/account/backup_actions.h"
#include "app/account/pin_actions.h"
#include "app/account/settings_actions.h"
#include "app/account/settings_service.h"
#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/look/app_theme.h"
#include "app/look/glass_dialog.h"
#include "app/look/snackbars.h"
#include "app/player/open_subtitles.h"
#include "app/player/player_prefs.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

#include <exception>

Q_LOGGING_CATEGORY(lcSettingsScreen, "vexalune.settings")

namespace {

const QUrl kKeyDialog(QStringLiteral("qrc:/Vexalune/account/SubtitleKeyDialog.qml"));

SettingsScreenState::KeyAsker& keyAsker() {
    static SettingsScreenState::KeyAsker value;
    return value;
}

std::function<QCoro::Task<void>()>& playerSaver() {
    static std::function<QCoro::Task<void>()> value;
    return value;
}

// Gives none both when the dialog fails to show and when it closes without an answer, so editKey()
// treats the two alike and leaves the stored key alone.
QCoro::Task<std::optional<QString>> showKeyDialog(QString current) {
    QVariant answer;
    try {
        auto showing = showGlassDialog(kKeyDialog, {{QStringLiteral("key"), current}});
        answer = co_await showing;
    } catch (const std::exception& error) {
        qCWarning(lcSettingsScreen) << "The key dialog could not be shown:" << error.what();
        co_return std::nullopt;
    }
    if (!answer.isValid() || answer.isNull()) {
        co_return std::nullopt;
    }
    co_return answer.toString();
}

} // namespace

// The PIN flag is read in the initializer and so holds before load() has finished; the other flags
// keep their defaults until then.
SettingsScreenState::SettingsScreenState(QObject* parent)
    : QObject(parent), m_pinSet(HiddenFoldersStore::hasPin()) {
    // Theme and accent can change without going through this object, so the rows listen to
    // AppTheme itself.
    connect(&AppTheme::instance(), &AppTheme::changes, this, &SettingsScreenState::changed);
    async::detach(load(), QStringLiteral("settings load"));
}

void SettingsScreenState::setKeyAskerForTesting(KeyAsker asker) {
    keyAsker() = std::move(asker);
}

void SettingsScreenState::setPlayerSaverForTesting(std::function<QCoro::Task<void>()> saver) {
    playerSaver() = std::move(saver);
}

const QList<int>& SettingsScreenState::tapSecondsChoices() {
    static const QList<int> choices{5, 10, 15, 30};
    return choices;
}

const QList<double>& SettingsScreenState::holdSpeedChoices() {
    static const QList<double> choices{1.5, 2.0, 3.0};
    return choices;
}

QCoro::Task<void> SettingsScreenState::load() {
    // The token lives in the coroutine's frame, so it can still be asked after the wait, when this
    // object and its members may be gone.
    const async::AliveToken alive = m_alive.token();
    const bool external = SettingsService::alwaysOpenExternally();
    const bool pin = HiddenFoldersStore::hasPin();
    auto reading = OpenSubtitles::apiKey();
    const std::optional<QString> key = co_await reading;
    if (!alive.alive()) {
        co_return;
    }
    m_alwaysOpenExternally = external;
    m_subtitleKeySet = key.has_value();
    m_loading = false;
    // The PIN has its own signal, which markPin sends only on a difference; changed() below covers
    // the other three flags.
    markPin(pin);
    Q_EMIT changed();
}

QString SettingsScreenState::themeLabel() const {
    return SettingsActions::themeLabel(AppTheme::mode());
}

// The index in each dot is what chooseAccent() takes back. With a desktop colour the dots run -1,
// 0, 1 and so on; without one they start at 0, and if the accent is then -1 no dot is marked as
// selected.
QVariantList SettingsScreenState::accentDots() const {
    QVariantList dots;
    const int accent = AppTheme::accent();
    auto dot = [&](int index, const QColor& color, bool wallpaper) {
        dots.append(QVariantMap{{QStringLiteral("index"), index},
                                {QStringLiteral("color"), color},
                                {QStringLiteral("wallpaper"), wallpaper},
                                {QStringLiteral("selected"), index == accent}});
    };
    if (const std::optional<QColor> system = AppTheme::systemColor()) {
        dot(-1, *system, true);
    }
    const auto& palette = AppTheme::accentPalette();
    for (int i = 0; i < int(palette.size()); ++i) {
        dot(i, palette[std::size_t(i)], false);
    }
    return dots;
}

bool SettingsScreenState::tapGesture() const {
    return PlayerPrefs::gTap;
}

QString SettingsScreenState::tapSecondsLabel() const {
    return AppStrings::of(this).secondsValue(PlayerPrefs::tapSec);
}

bool SettingsScreenState::holdGesture() const {
    return PlayerPrefs::gHold;
}

QString SettingsScreenState::holdSpeedLabel() const {
    return SettingsActions::speedLabel(PlayerPrefs::holdSpeed);
}

bool SettingsScreenState::swipeGesture() const {
    return PlayerPrefs::gSwipe;
}

bool SettingsScreenState::seekGesture() const {
    return PlayerPrefs::gSeek;
}

void SettingsScreenState::markPin(bool set) {
    if (m_pinSet != set) {
        m_pinSet = set;
        Q_EMIT pinSetChanged();
    }
}

// Callers write the PlayerPrefs field first: the getters read those fields directly, so changed()
// sent before the write would redraw the old value.
void SettingsScreenState::playerChanged() {
    Q_EMIT changed();
    async::detach(playerSaver() ? playerSaver()() : PlayerPrefs::save(),
                  QStringLiteral("player settings save"));
}

void SettingsScreenState::pickTheme() {
    // The theme row follows AppTheme's change signal.
    async::detach(SettingsActions::pickTheme(), QStringLiteral("settings theme"));
}

// No changed() here: the dots are redrawn through the connection to AppTheme's signal made in the
// constructor.
void SettingsScreenState::chooseAccent(int index) {
    AppTheme::setAccent(index);
}

void SettingsScreenState::setAlwaysOpenExternally(bool on) {
    m_alwaysOpenExternally = on;
    Q_EMIT changed();
    // The lambda captures nothing on purpose of lifetime: parameters are copied into the
    // coroutine's frame, while captures would go with the temporary lambda at the first
    // suspension. The other detached lambdas here follow the same rule.
    async::detach(
        [](QPointer<SettingsScreenState> self, bool value) -> QCoro::Task<void> {
            try {
                auto storing = SettingsService::setAlwaysOpenExternally(value);
                co_await storing;
            } catch (...) {
                // The switch goes back to what is stored; the failure is reported as usual.
                if (self) {
                    self->m_alwaysOpenExternally = SettingsService::alwaysOpenExternally();
                    Q_EMIT self->changed();
                }
                throw;
            }
        }(this, on),
        QStringLiteral("settings always open externally"));
}

void SettingsScreenState::editSubtitleKey() {
    async::detach(editKey(), QStringLiteral("settings subtitle key"));
}

QCoro::Task<void> SettingsScreenState::editKey() {
    const async::AliveToken alive = m_alive.token();
    auto reading = OpenSubtitles::apiKey();
    const std::optional<QString> current = co_await reading;
    if (!alive.alive()) {
        co_return;
    }
    // With no key stored the dialog opens with an empty text.
    const QString shown = current.value_or(QString());
    auto asking = keyAsker() ? keyAsker()(shown) : showKeyDialog(shown);
    const std::optional<QString> answer = co_await asking;
    // No answer ends the edit, but an empty text is an answer and goes on to be stored.
    if (!answer || !alive.alive()) {
        co_return;
    }
    auto storing = OpenSubtitles::setApiKey(*answer);
    const bool stored = co_await storing;
    if (!alive.alive()) {
        co_return;
    }
    if (!stored) {
        // Nothing changed: the row keeps what it showed.
        Snackbars::instance().show(AppStrings::of(this).subtitleKeyNotSaved());
        co_return;
    }
    // Worked out from the answer rather than read again: a text of blanks only shows as no key,
    // any other text as a key that is set.
    m_subtitleKeySet = !answer->trimmed().isEmpty();
    Q_EMIT changed();
}

void SettingsScreenState::setTapGesture(bool on) {
    PlayerPrefs::gTap = on;
    playerChanged();
}

void SettingsScreenState::setHoldGesture(bool on) {
    PlayerPrefs::gHold = on;
    playerChanged();
}

void SettingsScreenState::setSwipeGesture(bool on) {
    PlayerPrefs::gSwipe = on;
    playerChanged();
}

void SettingsScreenState::setSeekGesture(bool on) {
    PlayerPrefs::gSeek = on;
    playerChanged();
}

void SettingsScreenState::pickTapSeconds() {
    async::detach(
        [](QPointer<SettingsScreenState> self) -> QCoro::Task<void> {
            QStringList labels;
            // Remains -1 when the stored seconds are none of the choices, so no row is given as
            // the current one: 15 gives row 2, while 7 would leave -1.
            int current = -1;
            // A reference is enough across the wait, because the list is a static that outlives
            // the coroutine.
            const QList<int>& choices = tapSecondsChoices();
            for (int i = 0; i < int(choices.size()); ++i) {
                labels.append(AppStrings::current().secondsValue(choices[i]));
                current = choices[i] == PlayerPrefs::tapSec ? i : current;
            }
            auto asking =
                SettingsActions::choose(AppStrings::current().gestureDoubleTap(), labels, current);
            const std::optional<int> chosen = co_await asking;
            // The index belongs to the same list the labels came from, so row 3 stores 30 seconds.
            // Once the page is gone, neither the field nor the saved settings are touched.
            if (chosen && self) {
                PlayerPrefs::tapSec = choices[*chosen];
                self->playerChanged();
            }
        }(this),
        QStringLiteral("settings tap seconds"));
}

void SettingsScreenState::pickHoldSpeed() {
    async::detach(
        [](QPointer<SettingsScreenState> self) -> QCoro::Task<void> {
            QStringList labels;
            int current = -1;
            const QList<double>& choices = holdSpeedChoices();
            for (int i = 0; i < int(choices.size()); ++i) {
                labels.append(SettingsActions::speedLabel(choices[i]));
                // Compared with a relative tolerance, so a speed that differs from 1.5 only by a
                // rounding error still marks row 0. As with the seconds, a speed outside the list
                // leaves -1.
                current = qFuzzyCompare(choices[i], PlayerPrefs::holdSpeed) ? i : current;
            }
            auto asking =
                SettingsActions::choose(AppStrings::current().gestureHold(), labels, current);
            const std::optional<int> chosen = co_await asking;
            if (chosen && self) {
                PlayerPrefs::holdSpeed = choices[*chosen];
                self->playerChanged();
            }
        }(this),
        QStringLiteral("settings hold speed"));
}

void SettingsScreenState::openRecycleBin() {
    SettingsActions::openRecycleBin();
}

void SettingsScreenState::exportBackup() {
    async::detach(BackupActions::exportBackup(), QStringLiteral("backup export"));
}

void SettingsScreenState::importBackup() {
    async::detach(
        [](QPointer<SettingsScreenState> self) -> QCoro::Task<void> {
            auto importing = BackupActions::importBackup(self);
            co_await importing;
            // Checked again after each wait, since the page can close during the import as well as
            // during the reload. imported() comes last, so whoever handles it finds the flags
            // already read again.
            if (self) {
                // A restore may have brought another switch value, PIN or key: read them again
                // rather than keep what the page opened with.
                auto reloading = self->load();
                co_await reloading;
            }
            if (self) {
                Q_EMIT self->changed();
                Q_EMIT self->imported();
            }
        }(this),
        QStringLiteral("backup import"));
}

void SettingsScreenState::setPin() {
    async::detach(
        [](QPointer<SettingsScreenState> self) -> QCoro::Task<void> {
            auto setting = PinActions::setPin(QPointer<QObject>(self.data()));
            // The await binds tighter than &&, so self is looked at only after the PIN routine has
            // ended. A result of false, such as a cancelled dialog, leaves the flag as it was.
            if (co_await setting && self) {
                self->markPin(true);
            }
        }(this),
        QStringLiteral("PIN set"));
}

void SettingsScreenState::removePin() {
    async::detach(
        [](QPointer<SettingsScreenState> self) -> QCoro::Task<void> {
            auto removing = PinActions::removePin(QPointer<QObject>(self.data()));
            // Same order as in setPin(): first the result, then whether the page still exists. The
            // flag is cleared only when the PIN was really removed.
            if (co_await removing && self) {
                self->markPin(false);
            }
        }(this),
        QStringLiteral("PIN removal"));
}

void SettingsScreenState::openHiddenFolders() {
    // Opening the folders leaves the page's flags alone, so nothing is done with the end of this
    // task.
    async::detach(PinActions::openHiddenFolders(this), QStringLiteral("hidden folders"));
}
