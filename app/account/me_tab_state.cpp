/*
 * Answers the account properties from AccountService at each read, and keeps the backup status,
 * the PIN flag and the library size itself; one changed() signal makes the view read them all
 * again. Actions that have to wait run as detached coroutines, which test an alive token or a
 * QPointer after a wait before they touch this object. A user change enters through
 * accountChanged(), which signals at once and then loads the backup status for the new address.
 * Backing up and restoring share m_cloudBusy, so one of them runs at a time.
 */
#include "app/account/me_tab_state.h"

#include "app/account/account_error.h"
#include "app/account/account_service.h"
#include "app/account/backup_actions.h"
#include "app/account/cloud_backup_service.h"
#include "app/account/pin_actions.h"
#include "app/account/settings_actions.h"
#include "app/account/update_actions.h"
#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/format_bytes.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/look/app_theme.h"
#include "app/look/glass_dialog.h"
#include "app/look/snackbars.h"
#include "app/platform/cloud_backend.h"
#include "app/shell/navigator.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

#include <exception>

Q_LOGGING_CATEGORY(lcMeTab, "vexalune.me")

namespace {

const QUrl kFrame(QStringLiteral("qrc:/Vexalune/look/GlassDialogFrame.qml"));
const QUrl kChangePassword(QStringLiteral("qrc:/Vexalune/account/ChangePasswordDialog.qml"));
const QUrl kDeleteAccount(QStringLiteral("qrc:/Vexalune/account/DeleteAccountDialog.qml"));

// The dialog's answer, or an invalid value when it could not be shown (logged).
QCoro::Task<QVariant> ask(QUrl content, QVariantMap properties) {
    // With the failure caught here, a dialog that cannot be shown takes the same path as a
    // cancelled one: askNewPassword() gets an empty map, askSignOut() reads false and askDelete()
    // sees an invalid answer.
    try {
        auto showing = showGlassDialog(std::move(content), std::move(properties));
        co_return co_await showing;
    } catch (const std::exception& error) {
        qCWarning(lcMeTab) << "A dialog could not be shown:" << error.what();
    }
    co_return QVariant();
}

const QString kTitle = QStringLiteral("title");
const QString kMessage = QStringLiteral("message");
const QString kActions = QStringLiteral("actions");
const QString kWithPassword = QStringLiteral("withPassword");
// Keys of the password dialog's answer. A missing key reads as an empty string, which
// askNewPassword() treats as a cancel.
const QString kCurrent = QStringLiteral("current");
const QString kNext = QStringLiteral("next");

// Describes one button of the dialog frame. The value is what askSignOut() later tests as the
// answer: false for cancel, true for signing out.
QVariantMap action(const QString& label, const QVariant& value, bool filled = false,
                   bool danger = false) {
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("filled"), filled},
            {QStringLiteral("danger"), danger}};
}

} // namespace

MeTabState::MeTabState(QObject* parent)
    : QObject(parent), m_hasPin(HiddenFoldersStore::hasPin()),
      m_version(QCoreApplication::applicationVersion()) {
    // The theme row's subtitle follows the mode wherever it is changed.
    connect(&AppTheme::instance(), &AppTheme::changes, this, &MeTabState::changed);
    // When this is null there is nothing to connect to, and the state works without account
    // signals.
    if (CloudBackend* changes = AccountService::changes()) {
        connect(changes, &CloudBackend::userChanged, this, &MeTabState::accountChanged);
    }
    // Back in the foreground: a user who verified the address in the mail program sees it.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    // This happens on each return to the foreground, not once. The early return in
                    // refreshAccount() spares signed-out and verified users a request.
                    if (state == Qt::ApplicationActive) {
                        async::detach(refreshAccount(), QStringLiteral("Me account refresh"));
                    }
                });
    }
    // Started last, when the connections above are in place. A QCoro task begins at once, so each
    // of the two runs up to its first wait inside this constructor.
    async::detach(loadCloudBackup(), QStringLiteral("Me cloud backup status"));
    async::detach(refreshAccount(), QStringLiteral("Me account refresh"));
}

// The signal goes out first so that the card shows the new user without waiting for the cloud.
// When the address is the same as before, loadCloudBackup() returns early and the loaded status is
// kept.
void MeTabState::accountChanged() {
    Q_EMIT changed();
    async::detach(loadCloudBackup(), QStringLiteral("Me cloud backup status"));
}

void MeTabState::setTotalBytes(double bytes) {
    // An equal value emits nothing, because the signal is shared and would make the view read the
    // other properties again for no change.
    if (bytes != m_totalBytes) {
        m_totalBytes = bytes;
        Q_EMIT changed();
    }
}

QString MeTabState::sizeText() const {
    // The conversion cuts off a fraction, so 1536.9 is formatted as 1536 bytes. A double holds
    // whole byte counts exactly up to 2^53.
    return formatBytes(qint64(m_totalBytes));
}

bool MeTabState::signedIn() const {
    return AccountService::email().has_value();
}

bool MeTabState::canLogIn() const {
    return AccountService::available && !signedIn();
}

QString MeTabState::avatarLetter() const {
    // An address starting with "a" gives "A"; nobody signed in gives an empty string, which the
    // view shows as the icon.
    const QString address = AccountService::email().value_or(QString());
    return address.isEmpty() ? QString() : address.left(1).toUpper();
}

QString MeTabState::accountTitle() const {
    return AccountService::email().value_or(AppStrings::of(this).meNotSignedIn());
}

QString MeTabState::accountSubtitle() const {
    const AppStrings& texts = AppStrings::of(this);
    if (!signedIn()) {
        return AccountService::available ? texts.accountLogInPrompt() : texts.accountsUnavailable();
    }
    return AccountService::emailVerified() ? texts.accountSignedIn() : texts.accountNotVerified();
}

bool MeTabState::unverified() const {
    return signedIn() && !AccountService::emailVerified();
}

bool MeTabState::hasPassword() const {
    return AccountService::hasPassword();
}

QString MeTabState::backupSubtitle() const {
    // Unknown and absent are kept apart: the text is empty until a load or a backup has set
    // m_backupKnown, and after that a missing time reads as not backed up yet.
    if (!m_backupKnown) {
        return {};
    }
    const AppStrings& texts = AppStrings::of(this);
    return m_lastBackup ? texts.cloudBackupLast(BackupActions::formatBackupTime(*m_lastBackup))
                        : texts.notBackedUpYet();
}

QString MeTabState::themeLabel() const {
    return SettingsActions::themeLabel(AppTheme::mode());
}

QCoro::Task<void> MeTabState::loadCloudBackup() {
    const async::AliveToken alive = m_alive.token();
    const std::optional<QString> address = AccountService::email();
    // m_loadedOnce tells "never run" from "loaded for nobody": on a first call without a user,
    // both addresses are empty and would compare equal. A later call for the same address stops
    // here, so a status that failed to load stays unknown until the address changes or a backup is
    // made.
    if (m_loadedOnce && address == m_backupEmail) {
        co_return;
    }
    m_loadedOnce = true;
    // Recorded before the wait, because the test after it compares against this member. If the
    // first user's request is still open when a second one signs in, this becomes the second
    // address, and the first answer no longer matches. The old time is cleared at the same moment,
    // so it is not shown under the new account.
    m_backupEmail = address;
    m_lastBackup.reset();
    m_backupKnown = false;
    Q_EMIT changed();
    if (!address) {
        co_return;
    }
    try {
        auto asking = CloudBackupService::lastBackup();
        const std::optional<QDateTime> when = co_await asking;
        // A late answer for an earlier account is dropped.
        if (alive.alive() && m_backupEmail == address) {
            m_lastBackup = when;
            m_backupKnown = true;
            Q_EMIT changed();
        }
    } catch (const AccountException&) {
        // The status stays unknown.
    }
}

QCoro::Task<void> MeTabState::refreshAccount() {
    if (!AccountService::email() || AccountService::emailVerified()) {
        co_return;
    }
    try {
        co_await AccountService::refresh();
    } catch (const AccountException&) {
        // A background refresh fails silently.
    }
}

void MeTabState::loadPin() {
    const bool set = HiddenFoldersStore::hasPin();
    if (set != m_hasPin) {
        m_hasPin = set;
        Q_EMIT changed();
    }
}

void MeTabState::openRecycleBin() {
    SettingsActions::openRecycleBin();
}

void MeTabState::openHiddenFolders() {
    // The dialogs may outlast this object, hence the QPointer. It is a parameter and not a capture
    // because parameters are copied into the coroutine's frame, while captures live in the
    // temporary lambda, which is gone after this statement.
    async::detach(
        [](QPointer<MeTabState> self) -> QCoro::Task<void> {
            auto opening = PinActions::openHiddenFolders(QPointer<QObject>(self.data()));
            co_await opening;
            // PinActions::openHiddenFolders() does not report whether the PIN was right, so a
            // reload is requested after a refused or cancelled entry too.
            if (self) {
                Q_EMIT self->reloadRequested();
            }
        }(this),
        QStringLiteral("Me hidden folders"));
}

void MeTabState::pickTheme() {
    async::detach(SettingsActions::pickTheme(), QStringLiteral("Me theme"));
}

void MeTabState::openSettings() {
    Q_EMIT settingsRequested();
}

void MeTabState::settingsClosed() {
    loadPin();
}

void MeTabState::exportBackup() {
    async::detach(BackupActions::exportBackup(), QStringLiteral("Me backup export"));
}

void MeTabState::importBackup() {
    async::detach(
        [](QPointer<MeTabState> self) -> QCoro::Task<void> {
            auto importing = BackupActions::importBackup(self);
            co_await importing;
            // The outcome of the import is not consulted: once it returns, the reload is
            // requested.
            if (self) {
                Q_EMIT self->reloadRequested();
            }
        }(this),
        QStringLiteral("Me backup import"));
}

void MeTabState::checkForUpdates() {
    async::detach(UpdateActions::checkForUpdatesNow(this), QStringLiteral("Me update check"));
}

void MeTabState::openLicenses() {
    async::detach(
        []() -> QCoro::Task<void> {
            auto pushed = Navigator::instance().push(QStringLiteral("LicensesScreen"));
            co_await pushed;
        }(),
        QStringLiteral("Me licences"));
}

// ---- the account ----

void MeTabState::openAccount(bool signUp) {
    async::detach(
        [](bool signingUp) -> QCoro::Task<void> {
            auto pushed = Navigator::instance().push(QStringLiteral("AccountScreen"),
                                                     {{QStringLiteral("signUp"), signingUp}});
            co_await pushed;
        }(signUp),
        QStringLiteral("Me account page"));
}

void MeTabState::resendVerification() {
    async::detach(resend(), QStringLiteral("Me resend verification"));
}

QCoro::Task<void> MeTabState::resend() {
    const async::AliveToken alive = m_alive.token();
    // Taken before the request, so the message names the account that asked even if the user
    // changes during the wait.
    const QString address = AccountService::email().value_or(QString());
    QString message;
    try {
        co_await AccountService::sendVerification();
        message = AppStrings::current().accountVerificationSent(address);
    } catch (const AccountException& error) {
        message = accountErrorMessage(error.reason);
    }
    if (alive.alive()) {
        Snackbars::instance().show(message);
    }
}

void MeTabState::backUpToAccount() {
    // backUp() sets the flag before its first wait and the task starts at once on this same
    // thread, so a second tap already finds it set and is ignored.
    if (!m_cloudBusy) {
        async::detach(backUp(), QStringLiteral("Me back up to account"));
    }
}

QCoro::Task<void> MeTabState::backUp() {
    const async::AliveToken alive = m_alive.token();
    m_cloudBusy = true;
    Q_EMIT changed();
    std::optional<QDateTime> present = m_lastBackup;
    if (!present) {
        // The status never loaded (or there is none): ask the server first.
        try {
            present = co_await CloudBackupService::lastBackup();
        } catch (const AccountException& error) {
            // This early exit has to clear the flag itself; left set, it would make
            // backUpToAccount() and restoreFromAccount() ignore later calls.
            if (alive.alive()) {
                Snackbars::instance().show(accountErrorMessage(error.reason));
                m_cloudBusy = false;
                Q_EMIT changed();
            }
            co_return;
        }
    }
    if (!alive.alive()) {
        co_return;
    }
    const bool uploaded = co_await BackupActions::backUpToAccount(this, present);
    if (!alive.alive()) {
        co_return;
    }
    m_cloudBusy = false;
    // The server is not asked again. After an upload the device's own clock gives the time shown;
    // without one, the time found earlier is kept, and if there was none the row reads as not
    // backed up yet.
    m_lastBackup = uploaded ? std::optional<QDateTime>(QDateTime::currentDateTime()) : present;
    m_backupKnown = true;
    Q_EMIT changed();
}

void MeTabState::restoreFromAccount() {
    if (!m_cloudBusy) {
        async::detach(restore(), QStringLiteral("Me restore from account"));
    }
}

QCoro::Task<void> MeTabState::restore() {
    const async::AliveToken alive = m_alive.token();
    m_cloudBusy = true;
    Q_EMIT changed();
    co_await BackupActions::restoreFromAccount(this);
    if (alive.alive()) {
        // Cleared before the reload is requested, so whoever handles reloadRequested() already
        // finds the state idle. The request follows whatever way the restore ended, once it
        // returns.
        m_cloudBusy = false;
        Q_EMIT changed();
        Q_EMIT reloadRequested();
    }
}

void MeTabState::changePassword() {
    async::detach(askNewPassword(), QStringLiteral("Me change password"));
}

QCoro::Task<void> MeTabState::askNewPassword() {
    const async::AliveToken alive = m_alive.token();
    auto asking = ask(kChangePassword, QVariantMap());
    const QVariantMap answer = (co_await asking).toMap();
    const QString current = answer.value(kCurrent).toString();
    const QString next = answer.value(kNext).toString();
    // As typed, not trimmed; an empty field closes without a word.
    if (!alive.alive() || current.isEmpty() || next.isEmpty()) {
        co_return;
    }
    QString message;
    try {
        co_await AccountService::changePassword(current, next);
        message = AppStrings::current().passwordChanged();
    } catch (const AccountException& error) {
        message = passwordErrorMessage(error.reason);
    }
    // The request has ended by now, so a destroyed state costs only the message and not the change
    // of password.
    if (alive.alive()) {
        Snackbars::instance().show(message);
    }
}

void MeTabState::signOut() {
    async::detach(askSignOut(), QStringLiteral("Me sign out"));
}

QCoro::Task<void> MeTabState::askSignOut() {
    const async::AliveToken alive = m_alive.token();
    const AppStrings& texts = AppStrings::current();
    QVariantMap properties{{kTitle, texts.signOutAction()},
                           {kMessage, texts.signOutQuestion()},
                           {kActions, QVariantList{action(texts.cancelAction(), false),
                                                   action(texts.signOutAction(), true,
                                                          /*filled=*/true)}}};
    auto asking = ask(kFrame, std::move(properties));
    const QVariant answer = co_await asking;
    if (!alive.alive() || !answer.toBool()) {
        co_return;
    }
    try {
        // Success shows no message, since the card itself changes through accountChanged().
        co_await AccountService::signOut();
    } catch (const AccountException& error) {
        if (alive.alive()) {
            Snackbars::instance().show(accountErrorMessage(error.reason));
        }
    }
}

void MeTabState::deleteAccount() {
    async::detach(askDelete(), QStringLiteral("Me delete account"));
}

QCoro::Task<void> MeTabState::askDelete() {
    const async::AliveToken alive = m_alive.token();
    // Read once before the dialog, so that the question put to the user and the check of the
    // answer follow the same rule even if the account changes in between.
    const bool withPassword = AccountService::hasPassword();
    QVariantMap properties{{kWithPassword, withPassword}};
    auto asking = ask(kDeleteAccount, std::move(properties));
    const QVariant answer = co_await asking;
    // An invalid or null answer is a cancel. A valid answer without text is different: it confirms
    // the deletion for an account that has no password, and is turned away below for one that has.
    if (!alive.alive() || !answer.isValid() || answer.isNull()) {
        co_return;
    }
    const QString password = answer.toString();
    if (withPassword && password.isEmpty()) {
        co_return;
    }
    QString message;
    try {
        // Made before the wait: a conditional's temporary inside a co_await expression is
        // destroyed twice by GCC, which freed the password's text twice.
        const std::optional<QString> given =
            withPassword ? std::optional<QString>(password) : std::nullopt;
        auto deleting = AccountService::deleteAccount(given);
        // A cancel comes back as false and a failure as an exception, so the first stays silent
        // and the second gets its message.
        const bool deleted = co_await deleting;
        if (!deleted) {
            // The Google chooser was cancelled: nothing happened.
            co_return;
        }
        message = AppStrings::current().accountDeleted();
    } catch (const AccountException& error) {
        message = accountErrorMessage(error.reason);
    }
    if (alive.alive()) {
        Snackbars::instance().show(message);
    }
}
