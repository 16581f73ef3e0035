/*
 * Adds items to a playlist in one coroutine: it lists the playlists, waits for a choice, makes a
 * new playlist if asked, then adds the ids and reports the outcome. The screen may be destroyed
 * during a wait, so it is watched through a QPointer. If it is gone when the sheet closes, the
 * flow ends there; if it is gone after the adding, only the message is left out.
 */
#include "app/library/actions/playlist_actions.h"

#include "app/l10n/app_strings.h"
#include "app/library/actions/library_dialogs.h"
#include "app/library/actions/text_prompt.h"
#include "app/library/stores/playlist_store.h"

#include <QPointer>

QCoro::Task<bool> addToPlaylist(QObject* context, QStringList ids, AddToPlaylistOptions options) {
    PlaylistStore& store = options.music ? PlaylistStore::music() : PlaylistStore::videos();
    if (ids.isEmpty()) {
        co_return false;
    }
    QPointer<QObject> screen(context);
    // This local list gives the sheet's answer its meaning: the rows are built from it in the same
    // order with none skipped, so answer 2 is playlists.at(2) even if the store changes while the
    // sheet is open.
    const QList<Playlist> playlists = store.all();
    if (!screen) {
        co_return false;
    }
    const AppStrings& texts = AppStrings::of(screen);
    QList<library_dialogs::Entry> entries;
    for (const Playlist& playlist : playlists) {
        const int count = static_cast<int>(playlist.items.size());
        entries.append({QStringLiteral("playlist_play"), playlist.name,
                        options.music ? texts.songCount(count) : texts.videoCount(count)});
    }
    library_dialogs::Entry newPlaylist{QStringLiteral("playlist_add"), texts.newPlaylist(),
                                       QString()};
    auto choosing = library_dialogs::choose(texts.addToWhichPlaylist(), newPlaylist, entries);
    const std::optional<int> chosen = co_await choosing;
    if (!chosen || !screen) {
        co_return false;
    }
    Playlist target;
    // The answer lies between -1 and the last index, so at() stays in range; -1, the leading
    // entry, goes on to the name prompt.
    if (*chosen >= 0) {
        target = playlists.at(*chosen);
    } else {
        auto prompting = promptPlaylistName(screen);
        const std::optional<QString> name = co_await prompting;
        if (!name) {
            co_return false;
        }
        auto creating = store.create(*name);
        target = co_await creating;
    }
    auto adding = store.addVideos(target.id, ids);
    const int added = co_await adding;
    if (screen) {
        const AppStrings& after = AppStrings::of(screen);
        library_dialogs::showMessage(screen, added > 0 ? after.addedToPlaylist(added, target.name)
                                                       : after.alreadyInPlaylist());
    }
    co_return true;
}

QCoro::Task<std::optional<QString>> promptPlaylistName(QObject* context,
                                                       std::optional<QString> initial) {
    const AppStrings& texts = AppStrings::of(context);
    // The validator runs at each submit while the prompt is open, so the catalogue behind this
    // pointer has to stay alive until then.
    const AppStrings* catalogue = &texts;
    PromptOptions options;
    options.hint = texts.playlistNameHint();
    options.maxLength = 50;
    auto prompting = promptText(
        context, initial ? texts.saveAction() : texts.createAction(), initial.value_or(QString()),
        initial ? texts.renameTitle() : texts.newPlaylist(),
        [catalogue](const QString& text) -> std::optional<QString> {
            // TextPrompt::submit trims before it validates, so a name of blanks alone arrives here
            // empty and is refused too.
            if (text.isEmpty()) {
                return catalogue->enterName();
            }
            return std::nullopt;
        },
        options);
    co_return co_await prompting;
}
