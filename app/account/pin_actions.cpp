#include "app/account/pin_actions.h"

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

const QUrl kPinDialog(QStringLiteral("qrc:/Vexalune/account/PinDialog.qml"));

PinActions::Asker& asker() {
    static PinActions::Asker value;
    return value;
}

QCoro::Task<std::optional<QString>> showPinDialog(QString title) {
    QVariant answer;
    try {
        auto showing = showGlassDialog(kPinDialog, {{QStringLiteral("title"), title}});
        answer = co_await showing;
    } catch (const std::exception& error) {
        qCWarning(lcPin) << "The PIN dialog could not be shown:" << error.what();
        co_return std::nullopt;
    }
    if (!answer.isValid() || answer.isNull()) {
        co_return std::nullopt;
    }
    const QString text = trimText(answer.toString());
    if (text.isEmpty()) {
        co_return std::nullopt;
    }
    co_return text;
}

} // namespace

void PinActions::setAskerForTesting(Asker value) {
    asker() = std::move(value);
}

bool PinActions::isValidPin(const QString& pin) {
    if (pin.size() < 4 || pin.size() > 8) {
        return false;
    }
    return std::all_of(pin.cbegin(), pin.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QCoro::Task<std::optional<QString>> PinActions::askPin(QString title) {
    auto asking = asker() ? asker()(std::move(title)) : showPinDialog(std::move(title));
    co_return co_await asking;
}

QCoro::Task<bool> PinActions::checkPin(QPointer<QObject> context, QString title) {
    Snackbars& messages = Snackbars::instance();
    const AppStrings& strings = AppStrings::of(context);
    if (const auto remaining = HiddenFoldersStore::lockoutRemaining()) {
        messages.show(strings.pinLocked(int(remaining->count() / 1000) + 1));
        co_return false;
    }
    if (!context) {
        co_return false;
    }
    auto asking = askPin(std::move(title));
    const std::optional<QString> pin = co_await asking;
    if (!pin || !context) {
        co_return false;
    }
    auto checking = HiddenFoldersStore::checkPin(*pin);
    const bool right = co_await checking;
    if (!right) {
        messages.show(strings.wrongPin());
    }
    co_return right;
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
    if (!isValidPin(*pin)) {
        messages.show(strings.pinMustBeDigits());
        co_return false;
    }
    if (!context) {
        co_return false;
    }
    auto second = askPin(strings.enterPinAgainTitle());
    const std::optional<QString> again = co_await second;
    if (again != pin) {
        messages.show(strings.pinsDontMatch());
        co_return false;
    }
    auto storing = HiddenFoldersStore::setPin(*pin);
    co_await storing;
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
    if (!co_await checking || !context) {
        co_return;
    }
    auto pushing = Navigator::instance().push(QStringLiteral("HiddenFoldersScreen"));
    co_await pushing;
}
