#pragma once

// The state of the settings page: the flags read when the page opens (loading until then, the
// switch "Always open with another app", whether a PIN is set, whether an OpenSubtitles key is
// stored) and the rows' live values and actions: theme and accent, the player's gestures (each
// change saves the player settings), the key dialog, the trash, backup and restore, and the PIN.
// Each action runs with this object as its screen context, so results that arrive after the page
// closed are dropped. Made by its view; UI thread.

#include "app/async/alive_guard.h"

#include <qcoro/qcorotask.h>

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class SettingsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(bool pinSet READ pinSet NOTIFY pinSetChanged FINAL)
    Q_PROPERTY(bool alwaysOpenExternally READ alwaysOpenExternally NOTIFY changed FINAL)
    Q_PROPERTY(bool subtitleKeySet READ subtitleKeySet NOTIFY changed FINAL)
    Q_PROPERTY(QString themeLabel READ themeLabel NOTIFY changed FINAL)
    // The accent dots, in order: {"index", "color", "wallpaper", "selected"}; the wallpaper dot
    // (index -1) only while the desktop gives a colour.
    Q_PROPERTY(QVariantList accentDots READ accentDots NOTIFY changed FINAL)
    Q_PROPERTY(bool tapGesture READ tapGesture NOTIFY changed FINAL)
    Q_PROPERTY(QString tapSecondsLabel READ tapSecondsLabel NOTIFY changed FINAL)
    Q_PROPERTY(bool holdGesture READ holdGesture NOTIFY changed FINAL)
    Q_PROPERTY(QString holdSpeedLabel READ holdSpeedLabel NOTIFY changed FINAL)
    Q_PROPERTY(bool swipeGesture READ swipeGesture NOTIFY changed FINAL)
    Q_PROPERTY(bool seekGesture READ seekGesture NOTIFY changed FINAL)

public:
    explicit SettingsScreenState(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    bool pinSet() const { return m_pinSet; }
    bool alwaysOpenExternally() const { return m_alwaysOpenExternally; }
    bool subtitleKeySet() const { return m_subtitleKeySet; }
    QString themeLabel() const;
    QVariantList accentDots() const;
    bool tapGesture() const;
    QString tapSecondsLabel() const;
    bool holdGesture() const;
    QString holdSpeedLabel() const;
    bool swipeGesture() const;
    bool seekGesture() const;

    // The first reads; loading ends when they are done. The constructor starts it.
    QCoro::Task<void> load();

    Q_INVOKABLE void pickTheme();
    Q_INVOKABLE void chooseAccent(int index);
    // The switch moves at once; the value is stored after.
    Q_INVOKABLE void setAlwaysOpenExternally(bool on);
    Q_INVOKABLE void editSubtitleKey();
    Q_INVOKABLE void setTapGesture(bool on);
    Q_INVOKABLE void pickTapSeconds();
    Q_INVOKABLE void setHoldGesture(bool on);
    Q_INVOKABLE void pickHoldSpeed();
    Q_INVOKABLE void setSwipeGesture(bool on);
    Q_INVOKABLE void setSeekGesture(bool on);
    Q_INVOKABLE void openRecycleBin();
    Q_INVOKABLE void exportBackup();
    // Emits imported() once the import has finished and the page still shows; every row then
    // shows the restored values.
    Q_INVOKABLE void importBackup();
    Q_INVOKABLE void setPin();
    Q_INVOKABLE void removePin();
    Q_INVOKABLE void openHiddenFolders();

    // The choices the two gesture value rows offer.
    static const QList<int>& tapSecondsChoices();
    static const QList<double>& holdSpeedChoices();

    // Replaces the key dialog (tests): given the stored key, it answers the text to save, or
    // none for "Cancel". Empty restores the dialog.
    using KeyAsker = std::function<QCoro::Task<std::optional<QString>>(QString current)>;
    static void setKeyAskerForTesting(KeyAsker asker);
    // Replaces PlayerPrefs::save (tests); empty restores it.
    static void setPlayerSaverForTesting(std::function<QCoro::Task<void>()> saver);

Q_SIGNALS:
    void changed();
    void pinSetChanged();
    void imported();

private:
    void markPin(bool set);
    // After a gesture change: redraw, then write the player settings without waiting.
    void playerChanged();
    QCoro::Task<void> editKey();

    bool m_loading = true;
    bool m_pinSet = false;
    bool m_alwaysOpenExternally = false;
    bool m_subtitleKeySet = false;
    async::AliveGuard m_alive;
};
