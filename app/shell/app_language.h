#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QLocale>
#include <QObject>

// The user-interface language, of which English is the only one. Process-wide: the static members
// are the state, the one instance carries the change signal. UI thread.
class AppLanguage : public QObject {
    Q_OBJECT

public:
    static AppLanguage& instance();

    // English from the start.
    static QLocale locale();
    static const QList<QLocale>& supportedLocales();

    // Whether load() selects a language for this stored code (rather than falling back to
    // English). Any thread.
    static bool isSupportedCode(const QString& code);

    // Reads "app_language": a code that names a supported language (compared in its canonical
    // form, so an old alias of a code matches) selects it, anything else English. Then resets
    // AppStrings::current() to the English texts. Runs at start-up and after a backup restore.
    static QCoro::Task<void> load();

    // The supported locale of the same language, else English.
    static QLocale supported(const QLocale& locale);

Q_SIGNALS:
    void localeChanged();

private:
    AppLanguage() = default;
    static void setLocale(const QLocale& locale);
};
