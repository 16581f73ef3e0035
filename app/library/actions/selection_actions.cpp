/*
 * Builds the list of controls for a selection by appending to it step by step, so the order of the
 * calls is the order of the result. The platform road, the single video and the optional callbacks
 * decide which controls are left out.
 */
#include "app/library/actions/selection_actions.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/scan/desktop_media.h"

QList<SelectionControl> selectionActions(QObject* context, bool enabled,
                                         SelectionCallbacks callbacks, MediaAssetPtr single) {
    using Role = SelectionControl::Role;
    const AppStrings& texts = AppStrings::of(context);
    const bool desktop = DesktopMedia::active();
    // With all callbacks given and one video selected, the phone road yields nine controls (four
    // buttons, five entries) and the desktop seven (three buttons, four entries).
    QList<SelectionControl> controls;
    const auto button = [&](Role role, QString text, QString icon, std::function<void()> run) {
        controls.append(SelectionControl{role, std::move(text), std::move(icon), false, enabled,
                                         std::move(run)});
    };
    // Entries are always enabled, whatever `enabled` says; the "More" button that leads to them
    // carries that state.
    const auto entry = [&](Role role, QString text, std::function<void()> run) {
        controls.append(
            SelectionControl{role, std::move(text), QString(), true, true, std::move(run)});
    };

    if (!desktop) {
        button(Role::Move, texts.moveCutTooltip(), QStringLiteral("drive_file_move"),
               callbacks.move);
    }
    button(Role::Share, texts.shareTooltip(), QStringLiteral("share"), callbacks.share);
    button(Role::Delete, texts.deleteAction(), QStringLiteral("delete"), callbacks.remove);
    button(Role::More, texts.moreTooltip(), QStringLiteral("more_vert"), {});

    entry(Role::SelectAll, texts.selectAllAction(), callbacks.selectAll);
    entry(Role::AddToPlaylist, texts.addToPlaylistAction(), callbacks.addToPlaylist);
    if (!desktop) {
        entry(Role::Copy, texts.copyAction(), callbacks.copy);
        if (callbacks.rename) {
            entry(Role::Rename, texts.renameAction(), callbacks.rename);
        }
    }
    if (desktop && single) {
        // The closure keeps its own copy of the id, so it needs neither the asset nor the context
        // when it runs later.
        const QString path = single->id;
        entry(Role::ShowInFolder, texts.showInFolderAction(), [path] {
            async::detach(DesktopMedia::reveal(path), QStringLiteral("show in folder"));
        });
    }
    if (callbacks.details) {
        entry(Role::Details, texts.detailsAction(), callbacks.details);
    }
    return controls;
}
