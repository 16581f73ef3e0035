#pragma once

// Keeps the main window's title bar light or dark after the desktop's colour-scheme preference
// (the settings portal's org.freedesktop.appearance color-scheme: 1 prefers dark, anything else
// or no portal means light), following its changes; the application's own theme does not enter
// into it. Where the window manager decorates X11 windows, the look is asked for through
// the _GTK_THEME_VARIANT property; elsewhere applying does nothing. UI thread only.

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include <functional>

class QWindow;

class TitleBarTheme : public QObject {
    Q_OBJECT
public:
    // Applies the look; the default sets the X11 property on the window.
    using Applier = std::function<void(bool dark)>;

    TitleBarTheme(QWindow& window, QDBusConnection bus = QDBusConnection::sessionBus(),
                  Applier apply = {}, QObject* parent = nullptr);

    // Asks the portal once and starts following its changes.
    void start();

    bool isDark() const { return dark_; }

    // The color-scheme value of the portal as the title bar reads it.
    static bool prefersDark(const QVariant& colorScheme);

    // Sets _GTK_THEME_VARIANT on an X11 window ("dark" or "light"); false elsewhere.
    static bool applyToX11Window(QWindow& window, bool dark);

Q_SIGNALS:
    void changed(bool dark);

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void set(bool dark);

    QDBusConnection bus_;
    Applier apply_;
    bool dark_ = false;
    bool known_ = false;
};
