#pragma once

// The state of the settings page as far as backup and the hidden-folder PIN go: whether a PIN is
// set (read when the page opens, changed by the PIN actions), and the rows' actions. Each action
// runs with this object as its screen context, so results that arrive after the page closed are
// dropped. Made by its view; UI thread.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class SettingsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pinSet READ pinSet NOTIFY pinSetChanged FINAL)

public:
    explicit SettingsScreenState(QObject* parent = nullptr);

    bool pinSet() const { return m_pinSet; }

    Q_INVOKABLE void exportBackup();
    // Emits imported() once the import has finished and the page still shows.
    Q_INVOKABLE void importBackup();
    Q_INVOKABLE void setPin();
    Q_INVOKABLE void removePin();
    Q_INVOKABLE void openHiddenFolders();

Q_SIGNALS:
    void pinSetChanged();
    void imported();

private:
    void markPin(bool set);

    bool m_pinSet = false;
};
