#pragma once

#include <QObject>

// The desktop's light or dark preference, as far as the theme's system mode needs it. The portal
// implementation is PortalColorScheme; tests use a fake. Lives on the UI thread.
class SystemColorScheme : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~SystemColorScheme() override;

    // True when the desktop asks for dark colours; false when it asks for light ones, states no
    // preference or cannot be asked.
    virtual bool prefersDark() const = 0;

Q_SIGNALS:
    void prefersDarkChanged();
};
