#pragma once

// The controls of the home screen's selection app bar and what follows each action: the buttons
// and "More" entries that selectionActions offers for the selection, each given the selected ids
// in the order they were selected. Add to playlist, move or copy, delete and rename end the
// selection and reload the library when they succeed (a cancelled or failed deletion keeps the
// selection); share keeps it; "Select all" adds every video the current tab shows under the
// search (the favourites on the Favorites tab).
//
// Owns: the controls of the current selection. Reaches the screen through its HomeTabHost, which
// outlives it. UI thread.

#include "app/library/actions/selection_actions.h"
#include "app/library/home/home_tab_host.h"

#include "app/async/alive_guard.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class SelectionBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the home screen")
    // One map per control, in order: { text, icon, inMenu, enabled, opensMenu }; the control
    // that opens the menu ("More") has no action of its own.
    Q_PROPERTY(QVariantList controls READ controlsForQml NOTIFY controlsChanged FINAL)

public:
    explicit SelectionBarState(HomeTabHost& host, QObject* parent = nullptr);

    const QList<SelectionControl>& controls() const { return m_controls; }
    QVariantList controlsForQml() const { return m_shown; }

    // Rebuilds the controls for the selection as it is now.
    void update();

    // Runs the control at the index (a button or a "More" entry).
    Q_INVOKABLE void trigger(int index);
    // Runs the control with the role, when offered and enabled (tests).
    bool triggerRole(SelectionControl::Role role);

    // The selected video when exactly one id is selected and the library holds it, else null.
    MediaAssetPtr singleSelected();

    QCoro::Task<void> addSelectedToPlaylist();
    QCoro::Task<void> moveOrCopy(bool move);
    QCoro::Task<void> deleteSelected();
    QCoro::Task<void> renameSelected(MediaAssetPtr video);
    QCoro::Task<void> shareSelected();
    void selectAll();

Q_SIGNALS:
    void controlsChanged();

private:
    HomeTabHost& m_host;
    QList<SelectionControl> m_controls;
    // What the view draws; the view is told only when it changes.
    QVariantList m_shown;
    async::AliveGuard m_alive;
};
