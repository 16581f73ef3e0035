/*
 * Puts the PIN in front of protected actions: checkPin() is the gate that removePin(),
 * openHiddenFolders() and, once a PIN exists, setPin() must pass. Dialog answers are reduced to a
 * PinEntry, so checkPin() sees a PIN, the "forgot" choice or nothing. The forgot choice leads to
 * confirming the account's password instead, and counts only for the account that
 * rememberPinRecoveryAccount() stored earlier. The context is a QPointer tested again around the
 * dialogs, because the page behind it may close while they are open.
 */
#include "app/account/pin_actions.h"

#include "app/account/account_error.h"
#include "app/account/account_service.h"
#include "app/l10n/app_strings.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/look/glass_dialog.h"
#include "app/look/snackbars.h"
#include "app/network/text_trim.h"
#include "app/shell/navigator.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcPin, "vexalune.pin")

namespace {

using namespace Qt::StringLiterals;

const QUrl kPinDialog(QStringLiteral("qrc:/Vexalune/account/PinDialog.qml"));
const QUrl kPasswordDialog(QStringLiteral("qrc:/Vexalune/account/RecoveryPasswordDialog.qml"));

// While this is empty, askPinOrRecovery() shows the real dialog; storing an empty function again
// restores that.
PinActions::Asker& asker() {
    static PinActions::Asker value;
    return value;
}

// What the PIN dialog gave: the entered PIN (none when cancelled, closed or left empty), or the
// "Forgot PIN?" choice.
struct PinEntry {
    std::optional<QString> pin;
    bool forgot = false;
};

QCoro::Task<PinEntry> showPinDialog(QString title, bool canRecover) {
    QVariant answer;
    try {
        auto showing = showGlassDialog(kPinDialog, {{QStringLiteral("title"), title},
                                                    {QStringLiteral("canRecover"), canRecover}});
        answer = co_await showing;
    } catch (const std::exception& error) {
        qCWarning(lcPin) << "The PIN dialog could not be shown:" << error.what();
        co_return PinEntry{};
    }
    if (!answer.isValid() || answer.isNull()) {
        co_return PinEntry{};
    }
    // The choice comes as an object, anything typed as text: the two never mix.
    if (answer.typeId() == QMetaType::QVariantMap) {
        // canRecover is applied to the answer as well, so the choice counts only where it was
        // offered. askPin() passes false and therefore gets no PIN from such an answer.
        co_return PinEntry{std::nullopt, canRecover && answer.toMap().value(u"forgot"_s).toBool()};
    }
    // " 1234 " becomes "1234", and blanks alone count as a cancel. askPassword() does not trim,
    // since spaces can be part of a password.
    const QString text = trimText(answer.toString());
    if (text.isEmpty()) {
        co_return PinEntry{};
    }
    co_return PinEntry{text, false};
}

QCoro::Task<PinEntry> askPinOrRecovery(QString title, bool canRecover) {
    // An asker's answer skips the trimming above and cannot carry the forgot choice.
    if (asker()) {
        auto asking = asker()(std::move(title));
        std::optional<QString> pin = co_await asking;
        co_return PinEntry{std::move(pin), false};
    }
    auto showing = showPinDialog(std::move(title), canRecover);
    co_return co_await showing;
}

// The signed-in account's password, or none when cancelled or left empty.
QCoro::Task<std::optional<QString>> askPassword() {
    QVariant answer;
    try {
        auto showing = showGlassDialog(kPasswordDialog, {});
        answer = co_await showing;
    } catch (const std::exception& error) {
        qCWarning(lcPin) << "The password dialog could not be shown:" << error.what();
        co_return std::nullopt;
    }
    const QString password = answer.isValid() && !answer.isNull() ? answer.toString() : QString();
    if (password.isEmpty()) {
        co_return std::nullopt;
    }
    co_return password;
}

} // namespace

void PinActions::setAskerForTesting(Asker value) {
    asker() = std::move(value);
}

// Accepts 4 to 8 ASCII digits: "1234" passes, "123" and "12a4" do not. Comparing with '0' and '9'
// instead of calling QChar::isDigit() keeps out the digits of other scripts.
bool PinActions::isValidPin(const QString& pin) {
    if (pin.size() < 4 || pin.size() > 8) {
        return false;
    }
    return std::all_of(pin.cbegin(), pin.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QCoro::Task<std::optional<QString>> PinActions::askPin(QString title) {
    auto asking = askPinOrRecovery(std::move(title), false);
    const PinEntry entry = co_await asking;
    co_return entry.pin;
}

std::optional<QString> PinActions::pinRecoveryAccount() {
    const std::optional<QString> uid = AccountService::uid();
    // The signed-in account must have a password to ask for and be the one stored with the PIN.
    // Without the last test, signing in to some other account would be enough to get past the PIN.
    if (!uid || !AccountService::hasPassword() || HiddenFoldersStore::recoveryAccount() != uid) {
        return std::nullopt;
    }
    return uid;
}

// Called only after a right PIN or a newly stored one, so the account is linked by someone who
// knows the PIN. An account already stored is not written again.
QCoro::Task<void> PinActions::rememberPinRecoveryAccount() {
    const std::optional<QString> uid = AccountService::uid();
    if (uid && AccountService::hasPassword() && HiddenFoldersStore::recoveryAccount() != uid) {
        auto storing = HiddenFoldersStore::setRecoveryAccount(*uid);
        co_await storing;
    }
}

QCoro::Task<bool> PinActions::checkPin(QPointer<QObject> context, QString title) {
    Snackbars& messages = Snackbars::instance();
    const AppStrings& strings = AppStrings::of(context);
    // Tested before any dialog, so during a lock-out neither the PIN nor the password way is
    // offered.
    if (const auto remaining = HiddenFoldersStore::lockoutRemaining()) {
        // One is added after the division so that the text does not say 0: a count of 29400 gives
        // 30, and a count of 500 gives 1.
        messages.show(strings.pinLocked(int(remaining->count() / 1000) + 1));
        co_return false;
    }
    if (!context) {
        co_return false;
    }
    const bool canRecover = pinRecoveryAccount().has_value();
    auto asking = askPinOrRecovery(std::move(title), canRecover);
    const PinEntry entry = co_await asking;
    if (entry.forgot) {
        if (!context) {
            co_return false;
        }
        auto confirming = passwordInsteadOfPin();
        co_return co_await confirming;
    }
    if (!entry.pin || !context) {
        co_return false;
    }
    auto checking = HiddenFoldersStore::checkPin(*entry.pin);
    const bool right = co_await checking;
    if (!right) {
        messages.show(strings.wrongPin());
        co_return false;
    }
    auto remembering = rememberPinRecoveryAccount();
    co_await remembering;
    co_return true;
}

// checkPin() returns this result as its own, so a confirmed password lets setPin() replace a
// forgotten PIN and removePin() clear it.
QCoro::Task<bool> PinActions::passwordInsteadOfPin() {
    auto asking = askPassword();
    const std::optional<QString> password = co_await asking;
    if (!password) {
        co_return false;
    }
    try {
        // The PIN, its failure count and its lock-out stay as they are.
        auto confirming = AccountService::confirmPassword(*password);
        co_await confirming;
    } catch (const AccountException& error) {
        Snackbars::instance().show(passwordErrorMessage(error.reason));
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> PinActions::setPin(QPointer<QObject> context) {
    Snackbars& messages = Snackbars::instance();
    const AppStrings& strings = AppStrings::of(context);
    if (HiddenFoldersStore::hasPin()) {
        auto verifying = checkPin(context, strings.enterCurrentPinTitle());
        if (!co_await verifying) {
            co_return false;
        }
    }
    if (!context) {
        co_return false;
    }
    auto first = askPin(strings.newPinTitle());
    const std::optional<QString> pin = co_await first;
    if (!pin) {
        co_return false;
    }
    // Tested before the second dialog, so nobody has to repeat a PIN that would be refused.
    if (!isValidPin(*pin)) {
        messages.show(strings.pinMustBeDigits());
        co_return false;
    }
    if (!context) {
        co_return false;
    }
    auto second = askPin(strings.enterPinAgainTitle());
    const std::optional<QString> again = co_await second;
    // A cancelled second dialog gives none, which differs from the first PIN and so ends in the
    // same message.
    if (again != pin) {
        messages.show(strings.pinsDontMatch());
        co_return false;
    }
    // The context is not tested before storing: two matching entries are enough, and a page closed
    // by then only loses the message.
    auto storing = HiddenFoldersStore::setPin(*pin);
    co_await storing;
    auto remembering = rememberPinRecoveryAccount();
    co_await remembering;
    if (context) {
        messages.show(strings.pinSetMessage());
    }
    co_return true;
}

QCoro::Task<bool> PinActions::removePin(QPointer<QObject> context) {
    auto verifying = checkPin(context, AppStrings::of(context).enterCurrentPinTitle());
    if (!co_await verifying) {
        co_return false;
    }
    auto clearing = HiddenFoldersStore::setPin(std::nullopt);
    co_await clearing;
    co_return true;
}

QCoro::Task<void> PinActions::openHiddenFolders(QPointer<QObject> context) {
    auto checking = checkPin(context, AppStrings::of(context).enterPinTitle());
    // The wait stands first in the condition, so the context is tested after the dialogs have
    // closed.
    if (!co_await checking || !context) {
        co_return;
    }
    auto pushing = Navigator::instance().push(QStringLiteral("HiddenFoldersScreen"));
    co_await pushing;
}
