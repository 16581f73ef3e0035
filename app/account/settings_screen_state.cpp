#include "app/account/settings_screen_state.h"

#include "app/account/backup_actions.h"
#include "app/account/pin_actions.h"
#include "app/async/detach.h"
#include "app/library/stores/hidden_folders_store.h"

#include <QPointer>

SettingsScreenState::SettingsScreenState(QObject* parent)
    : QObject(parent), m_pinSet(HiddenFoldersStore::hasPin()) {}

void SettingsScreenState::markPin(bool set) {
    if (m_pinSet != set) {
        m_pinSet = set;
        Q_EMIT pinSetChanged();
    }
}

void SettingsScreenState::exportBackup() {
    async::detach(BackupActions::exportBackup(), QStringLiteral("backup export"));
}

void SettingsScreenState::importBackup() {
    async::detach(
        [](QPointer<SettingsScreenState> self) -> QCoro::Task<void> {
            auto importing = BackupActions::importBackup(self);
            co_await importing;
            if (self) {
                Q_EMIT self->imported();
            }
        }(this),
        QStringLiteral("backup import"));
}

void SettingsScreenState::setPin() {
    async::detach(
        [](QPointer<SettingsScreenState> self) -> QCoro::Task<void> {
            auto setting = PinActions::setPin(QPointer<QObject>(self.data()));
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
            if (co_await removing && self) {
                self->markPin(false);
            }
        }(this),
        QStringLiteral("PIN removal"));
}

void SettingsScreenState::openHiddenFolders() {
    async::detach(PinActions::openHiddenFolders(this), QStringLiteral("hidden folders"));
}
