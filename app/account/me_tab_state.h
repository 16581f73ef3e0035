#pragma once

// The state of the home screen's "Me" section: the account card, the library's figures, the rows
// shown by condition (Hidden folders while a PIN is set, the version once known) and the rows'
// actions. The home screen gives the figures; the view forwards the two home-screen requests
// (open the settings, reload the library) that this state signals. Accounts are unavailable on
// this build (AccountService::available is false), so the card reads "Not signed in" and
// "Accounts aren't available yet" and no account or cloud row exists. Made by its view; UI
// thread.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class MeTabState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The library's total size in bytes, as the home screen gives it.
    Q_PROPERTY(double totalBytes READ totalBytes WRITE setTotalBytes NOTIFY changed FINAL)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed FINAL)
    Q_PROPERTY(QString accountTitle READ accountTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString accountSubtitle READ accountSubtitle NOTIFY changed FINAL)
    Q_PROPERTY(bool hasPin READ hasPin NOTIFY changed FINAL)
    Q_PROPERTY(QString themeLabel READ themeLabel NOTIFY changed FINAL)
    // Empty while unknown: the Version row is hidden then.
    Q_PROPERTY(QString version READ version NOTIFY changed FINAL)

public:
    explicit MeTabState(QObject* parent = nullptr);

    double totalBytes() const { return m_totalBytes; }
    void setTotalBytes(double bytes);
    QString sizeText() const;
    QString accountTitle() const;
    QString accountSubtitle() const;
    bool hasPin() const { return m_hasPin; }
    QString themeLabel() const;
    QString version() const { return m_version; }

    Q_INVOKABLE void openRecycleBin();
    // Asks for the PIN, shows the hidden folders, then asks for a library reload.
    Q_INVOKABLE void openHiddenFolders();
    Q_INVOKABLE void pickTheme();
    // Asks the home screen to open the settings; it calls settingsClosed() when they closed.
    Q_INVOKABLE void openSettings();
    // The settings page has closed: the PIN may have been set or removed there.
    Q_INVOKABLE void settingsClosed();
    Q_INVOKABLE void exportBackup();
    // Picks and restores a backup, then asks for a library reload.
    Q_INVOKABLE void importBackup();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void openLicenses();

Q_SIGNALS:
    void changed();
    void settingsRequested();
    void reloadRequested();

private:
    void loadPin();

    double m_totalBytes = 0;
    bool m_hasPin = false;
    QString m_version;
};
