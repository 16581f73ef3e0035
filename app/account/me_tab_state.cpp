#include "app/account/me_tab_state.h"

#include "app/account/account_service.h"
#include "app/account/backup_actions.h"
#include "app/account/pin_actions.h"
#include "app/account/settings_actions.h"
#include "app/account/update_actions.h"
#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/format_bytes.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/look/app_theme.h"
#include "app/shell/navigator.h"

#include <QCoreApplication>
#include <QPointer>

MeTabState::MeTabState(QObject* parent)
    : QObject(parent), m_hasPin(HiddenFoldersStore::hasPin()),
      m_version(QCoreApplication::applicationVersion()) {
    // The theme row's subtitle follows the mode wherever it is changed.
    connect(&AppTheme::instance(), &AppTheme::changes, this, &MeTabState::changed);
}

void MeTabState::setTotalBytes(double bytes) {
    if (bytes != m_totalBytes) {
        m_totalBytes = bytes;
        Q_EMIT changed();
    }
}

QString MeTabState::sizeText() const {
    return formatBytes(qint64(m_totalBytes));
}

QString MeTabState::accountTitle() const {
    return AppStrings::of(this).meNotSignedIn();
}

QString MeTabState::accountSubtitle() const {
    return AppStrings::of(this).accountsUnavailable();
}

QString MeTabState::themeLabel() const {
    return SettingsActions::themeLabel(AppTheme::mode());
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
    async::detach(
        [](QPointer<MeTabState> self) -> QCoro::Task<void> {
            auto opening = PinActions::openHiddenFolders(QPointer<QObject>(self.data()));
            co_await opening;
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
