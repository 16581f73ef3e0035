#include "app/l10n/app_strings.h"

#include "app/l10n/app_strings_en.h"

#include <QQmlEngine>

#include <atomic>

namespace {
// Null means the English catalogue, the catalogue from the start.
std::atomic<const AppStrings*> currentStrings{nullptr};
} // namespace

AppStrings::AppStrings() = default;

AppStrings::~AppStrings() = default;

const AppStrings& AppStrings::current() {
    const AppStrings* strings = currentStrings.load(std::memory_order_acquire);
    return strings != nullptr ? *strings : AppStringsEn::instance();
}

void AppStrings::setCurrent(const AppStrings& strings) {
    currentStrings.store(&strings, std::memory_order_release);
}

const AppStrings& AppStrings::of(const QObject* context) {
    Q_UNUSED(context);
    return current();
}

AppStrings* AppStrings::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine) {
    Q_UNUSED(qmlEngine);
    Q_UNUSED(jsEngine);
    // The catalogue is never changed through this pointer; QML needs a mutable object only to
    // keep its own bookkeeping on it.
    auto* strings = const_cast<AppStrings*>(&current());
    QQmlEngine::setObjectOwnership(strings, QQmlEngine::CppOwnership);
    return strings;
}
