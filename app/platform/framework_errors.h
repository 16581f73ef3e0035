#pragma once

// Errors that the UI framework catches on the application's behalf: QML engine errors and
// exceptions that escape an event handler. Hooks are chained, so a hook installed earlier still
// runs (first) when a later one is added. UI thread only.
//
// This deliberately is not a Qt message handler: the hooks log through Qt, and a message handler
// that logs would feed itself.

#include <QGuiApplication>
#include <QString>

#include <exception>
#include <functional>

struct FrameworkErrorDetails {
    std::exception_ptr exception; // the error; a QML error arrives as a std::runtime_error
    QString stack;                // where it happened, as far as it is known
};

using FrameworkErrorHook = std::function<void(const FrameworkErrorDetails&)>;

class FrameworkErrors {
public:
    // Installs the hook in place of the current one and returns the one it replaced.
    static FrameworkErrorHook install(FrameworkErrorHook hook);

    // Hands the details to the installed hook; without one, logs them. Never throws.
    static void report(const FrameworkErrorDetails& details) noexcept;
};

// The application object of the desktop program: an exception that escapes an event handler
// is caught here and reported as a framework error instead of ending the process.
class GuardedApplication : public QGuiApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
