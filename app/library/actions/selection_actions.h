#pragma once

// The controls at the trailing end of a selection app bar, shared by the home screen and the
// folder screen: which buttons and menu entries a selection offers, in order, with what each
// runs. A view draws them: the buttons in the bar, then the "More" button whose menu lists the
// entries. Free function; UI thread.

#include "app/models/media_asset.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// What the selection's owner does for each control; Details and Rename may be empty (given only
// while exactly one video is selected).
struct SelectionCallbacks {
    std::function<void()> addToPlaylist;
    std::function<void()> copy;
    std::function<void()> remove; // Delete
    std::function<void()> details;
    std::function<void()> move;
    std::function<void()> rename;
    std::function<void()> selectAll;
    std::function<void()> share;
};

struct SelectionControl {
    enum class Role {
        Move,
        Share,
        Delete,
        More,
        SelectAll,
        AddToPlaylist,
        Copy,
        Rename,
        ShowInFolder,
        Details,
    };

    Role role;
    // A button's tooltip, or an entry's label.
    QString text;
    // A button's Material icon; empty for a menu entry.
    QString icon;
    // An entry of the "More" menu rather than a button of the bar.
    bool inMenu = false;
    bool enabled = true;
    // Empty for the "More" button, which opens the menu.
    std::function<void()> run;
};

// In order: on the phone road the Move button, then Share, Delete and More (all enabled only
// when `enabled`); the menu entries "Select all", "Add to playlist", on the phone road "Copy"
// and "Rename" (when its callback is given), on the desktop "Show in folder" for the single
// video (DesktopMedia::reveal with its id, the full path), and "Details" when its callback is
// given. The road is DesktopMedia::active().
QList<SelectionControl> selectionActions(QObject* context, bool enabled,
                                         SelectionCallbacks callbacks, MediaAssetPtr single);
