#pragma once

// The player screen's sheets: its presenter (a glass sheet of the player's dark colour, at most
// a fraction of the screen's height, with the "player keys" focus given back once it closes),
// the menu and what its rows that lead elsewhere do once it has closed, and the sleep, queue,
// bookmarks and picture sheets. The sleep sheet opens over the menu; every other sheet or action
// starts once the menu has been dismissed, as it slides away.
//
// Owned by the player screen; a sheet still open when the screen closes is told to close. UI
// thread.

#include "app/async/alive_guard.h"
#include "app/player/player_menu.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class PlayerScreenState;

class PlayerSheets : public QObject {
    Q_OBJECT

public:
    static constexpr double kSheetHeight = 0.85;
    static constexpr double kListSheetHeight = 0.7;
    // The sheets' background (the player's dark surface).
    static constexpr unsigned kSheetColor = 0xFF1C1C1E;

    explicit PlayerSheets(PlayerScreenState& screen, QObject* parent = nullptr);

    // Each completes once its sheet has closed and what was chosen has been started.
    QCoro::Task<void> openMenu();
    QCoro::Task<void> openSleepSheet();
    QCoro::Task<void> openQueueSheet();
    QCoro::Task<void> openBookmarksSheet();
    QCoro::Task<void> openPictureSheet();
    void openSleepSheetLater();

    // What a menu row that leads elsewhere does, the menu closed.
    QCoro::Task<void> act(PlayerMenu::Row row);
    // Pauses, then hands the item to the desktop's program; "Couldn't open the video" when that
    // fails (playback stays paused either way).
    QCoro::Task<void> openExternally();

    // The queue sheet's rows: { "marker": position from 1 or "" for the playing one, "current",
    // "title", "time" } in queue order.
    QVariantList queueRows() const;

    int openSheets() const { return m_open; }

Q_SIGNALS:
    // A sheet opened or closed (tests).
    void openSheetsChanged();

private:
    QCoro::Task<QVariant> show(QString file, QVariantMap properties, double maxHeight);

    PlayerScreenState& m_screen;
    int m_open = 0;
    async::AliveGuard m_alive; // last: dies first
};
