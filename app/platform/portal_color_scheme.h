#pragma once

#include "app/platform/system_color_scheme.h"

#include <QDBusConnection>
#include <QDBusVariant>

// The desktop's colour-scheme preference read from the settings portal over D-Bus: asked once,
// asynchronously, when constructed, then kept current from the portal's change signal. Without a
// bus or a portal, or while the portal has not answered, the preference is light. UI thread.
class PortalColorScheme final : public SystemColorScheme {
    Q_OBJECT

public:
    explicit PortalColorScheme(QDBusConnection connection = QDBusConnection::sessionBus(),
                               QObject* parent = nullptr);
    ~PortalColorScheme() override;

    bool prefersDark() const override { return dark_; }

    // True once the first question has an answer or has failed.
    bool settled() const { return settled_; }

private Q_SLOTS:
    void onSettingChanged(const QString& settingsNamespace, const QString& key,
                          const QDBusVariant& value);

private:
    void apply(const QVariant& value);

    QDBusConnection connection_;
    bool dark_ = false;
    bool settled_ = false;
    // A change signal that came first is newer than the answer to the first question.
    bool changeSeen_ = false;
};
