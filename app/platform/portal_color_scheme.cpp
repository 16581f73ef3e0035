#include "app/platform/portal_color_scheme.h"

#include "app/platform/portal_names.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcPortal, "vexalune.platform.portal")

// A portal that hangs must not keep the first answer away for long.
constexpr int readTimeoutMs = 3000;

// The portal's Read wraps the value in a variant once more than the signal does.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}
} // namespace

PortalColorScheme::PortalColorScheme(QDBusConnection connection, QObject* parent)
    : SystemColorScheme(parent), connection_(std::move(connection)) {
    if (!connection_.isConnected()) {
        qCInfo(lcPortal) << "No session bus: the desktop's colour scheme reads as light";
        settled_ = true;
        return;
    }
    // Qt D-Bus matches the slot by its signature, which needs the variant's type registered
    // first; without that the hook silently fails in a fresh process.
    qRegisterMetaType<QDBusVariant>();
    if (!connection_.connect(portal_names::service, portal_names::path,
                             portal_names::settingsInterface, portal_names::settingChangedSignal,
                             this, SLOT(onSettingChanged(QString, QString, QDBusVariant)))) {
        qCWarning(lcPortal) << "Cannot follow the desktop portal's colour-scheme changes:"
                            << connection_.lastError().message();
    }

    QDBusMessage read =
        QDBusMessage::createMethodCall(portal_names::service, portal_names::path,
                                       portal_names::settingsInterface, portal_names::readMethod);
    read << portal_names::appearanceNamespace << portal_names::colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(read, readTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                settled_ = true;
                if (reply.isError()) {
                    qCInfo(lcPortal)
                        << "The desktop portal gave no colour scheme:" << reply.error().message();
                    return;
                }
                if (!changeSeen_) {
                    apply(reply.value().variant());
                }
            });
}

// Qt D-Bus drops the signal hook by itself when the receiver goes.
PortalColorScheme::~PortalColorScheme() = default;

void PortalColorScheme::onSettingChanged(const QString& settingsNamespace, const QString& key,
                                         const QDBusVariant& value) {
    if (settingsNamespace != portal_names::appearanceNamespace ||
        key != portal_names::colorSchemeKey) {
        return;
    }
    changeSeen_ = true;
    apply(value.variant());
}

void PortalColorScheme::apply(const QVariant& value) {
    bool ok = false;
    const uint scheme = unwrapped(value).toUInt(&ok);
    // No preference, light, and anything unknown read as light.
    const bool dark = ok && scheme == portal_names::preferDark;
    if (dark != dark_) {
        dark_ = dark;
        Q_EMIT prefersDarkChanged();
    }
}
