#include "app/account/account_service.h"

#include "app/platform/cloud_backend.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcAccount, "vexalune.account")

AccountService::Initializer& initializer() {
    static AccountService::Initializer value;
    return value;
}
} // namespace

std::optional<QString> AccountService::uid() {
    // The back end's user API comes with the account screens; until then nobody signs in, and
    // while it is unavailable nobody can.
    return std::nullopt;
}

void AccountService::setInitializerForTesting(Initializer value) {
    initializer() = std::move(value);
}

QCoro::Task<void> AccountService::init() {
    try {
        if (const auto& custom = initializer()) {
            co_await custom();
        } else {
            co_await CloudBackend::initializeApp();
        }
        available = true;
    } catch (const std::exception& e) {
        available = false;
        qCInfo(lcAccount) << "Accounts unavailable:" << e.what();
    } catch (...) {
        available = false;
    }
}
