/*
 * Keeps the list models of the music section in step with the MusicLibrary singleton and carries
 * out what the user does there. The library's change signal refills the models, reruns a search
 * that shows results and is passed on as libraryChanged; player and selection changes only refresh
 * marks. Switches and playlist edits go the other way, to the library or the playlist store,
 * without touching the models. Dialogs, pickers and file work run as detached coroutines, and
 * those that use this object after a wait first check that it still exists.
 */
#include "app/music/music_tab_state.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/actions/file_ops_service.h"
#include "app/library/actions/library_dialogs.h"
#include "app/library/actions/playlist_actions.h"
#include "app/library/actions/view_pickers.h"
#include "app/library/stores/playlist_store.h"
#include "app/look/glass_dialog.h"
#include "app/look/snackbars.h"
#include "app/music/music_controller.h"
#include "app/music/music_library.h"
#include "app/music/music_logging.h"
#include "app/music/music_m3u.h"
#include "app/music/music_playlist_files.h"
#include "app/music/music_sort_label.h"
#include "app/music/song_actions.h"
#include "app/shell/navigator.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {

// Same list data, so the same list (the caller holds a share of `kept`).
bool sameList(const QList<MediaAssetPtr>& kept, const QList<MediaAssetPtr>& now) {
    // Compares the address of the data, not the songs, so the cost does not grow with the list.
    // Equal songs in separate buffers count as different, which only costs a refill. Two
    // default-made empty lists count as the same.
    return kept.constData() == now.constData() && kept.size() == now.size();
}

// Compares ids in order, for lists that may sit in a new buffer although their songs are the same.
// Given both ends, std::equal returns false for different lengths. The pointers are dereferenced,
// so none may be null.
bool sameIds(const QList<MediaAssetPtr>& a, const QList<MediaAssetPtr>& b) {
    return std::equal(
        a.cbegin(), a.cend(), b.cbegin(), b.cend(),
        [](const MediaAssetPtr& x, const MediaAssetPtr& y) { return x->id == y->id; });
}

// Puts the songs in the list model, or only refreshes its marks when they are the same songs.
void showSongs(SongListModel& model, const QList<MediaAssetPtr>& songs) {
    if (sameList(model.songs(), songs)) {
        model.refreshMarks();
    } else {
        model.setSongs(songs);
    }
}

// Keeps the order of the groups and stops at `most` matches. The query must already be
// lower-cased, since only the group's name is lowered here.
QList<SongGroup> firstMatching(const QList<SongGroup>& groups, const QString& q, int most) {
    QList<SongGroup> out;
    for (const SongGroup& group : groups) {
        if (out.size() == most) {
            break;
        }
        if (group.name.toLower().contains(q)) {
            out.append(group);
        }
    }
    return out;
}

} // namespace

// The four song models are built from m_selection, so it must stay declared before them: members
// are initialised in the order of their declaration.
MusicTabState::MusicTabState(QObject* parent)
    : QObject(parent), m_songs(m_selection, this), m_favorites(m_selection, this),
      m_recent(m_selection, this), m_results(m_selection, this) {
    MusicLibrary& library = MusicLibrary::instance();
    connect(&library, &MusicLibrary::changed, this, &MusicTabState::onLibraryChanged);
    connect(&MusicController::instance(), &MusicController::changed, this,
            &MusicTabState::refreshMarks);
    connect(&m_selection, &SongSelection::changed, this, &MusicTabState::refreshMarks);
    // The signal reports later changes only, so the models are first filled by hand from what the
    // library holds now.
    onLibraryChanged();
    // Opening the music section for the first time loads the library.
    if (library.loading()) {
        async::detach(library.load(), QStringLiteral("music library load"));
    }
}

MusicTabState::~MusicTabState() = default;

void MusicTabState::setTab(int tab) {
    // A number outside the enum is pulled to the nearest tab, 12 to Recent (7) and -1 to Songs
    // (0).
    tab = std::clamp(tab, int(Songs), int(Recent));
    // Cleared before the comparison, so choosing the tab already shown clears the selection too.
    m_selection.clear();
    if (tab != m_tab) {
        m_tab = tab;
        // Albums to Folders are 1 to 4 and map to the flags 0 to 3, so Genres (3) uses flag 2. The
        // first visit fills the rows before tabChanged goes out; from then on onLibraryChanged
        // keeps them current.
        if (tab >= Albums && tab <= Folders && !m_groupTabsShown[size_t(tab - Albums)]) {
            m_groupTabsShown[size_t(tab - Albums)] = true;
            updateGroups();
        }
        Q_EMIT tabChanged();
    }
}

void MusicTabState::updateGroups() {
    // A grouping is built by the library at its first use: only for tabs that were shown.
    MusicLibrary& library = MusicLibrary::instance();
    // This order must follow the Tab enum from Albums on, because the flags are indexed by tab
    // minus Albums.
    SongGroupListModel* models[] = {&m_albums, &m_artists, &m_genres, &m_folders};
    for (size_t i = 0; i < 4; ++i) {
        if (!m_groupTabsShown[i]) {
            continue;
        }
        switch (i) {
        case 0:
            models[i]->setGroups(library.albums());
            break;
        case 1:
            models[i]->setGroups(library.artists());
            break;
        case 2:
            models[i]->setGroups(library.genres());
            break;
        default:
            models[i]->setGroups(library.folders());
            break;
        }
    }
}

void MusicTabState::setQuery(const QString& query) {
    if (query == m_query) {
        return;
    }
    m_query = query;
    // Done before the signal, so a view that reacts to searchChanged finds the rows of the new
    // query.
    rebuildResults();
    Q_EMIT searchChanged();
}

QString MusicTabState::trimmedQuery() const {
    // Only matching uses this form; m_query keeps the text as it was set. "  Blue " is searched as
    // "blue".
    return m_query.trimmed().toLower();
}

bool MusicTabState::showResults() const {
    return m_searching && !m_query.trimmed().isEmpty();
}

bool MusicTabState::loading() const {
    return MusicLibrary::instance().loading();
}

bool MusicTabState::ready() const {
    const MusicLibrary& library = MusicLibrary::instance();
    // Both loading() and ready() are false once access is denied and no load is running, so "not
    // loading" alone does not mean ready.
    return !library.loading() && !library.denied();
}

QString MusicTabState::songsEmptyMessage() const {
    const MusicLibrary& library = MusicLibrary::instance();
    const AppStrings& texts = AppStrings::of(this);
    // Fewer songs than allSongs() means that some are being held back, so the message gives the
    // hidden count: 0 of 12 picks the first text. Equal sizes, 0 of 0 included, pick the second.
    return library.songs().size() < library.allSongs().size()
               ? texts.audioFilesHidden(library.hiddenCount())
               : texts.addedSomeRefresh();
}

bool MusicTabState::hideShort() const {
    return MusicLibrary::instance().hideShort();
}
bool MusicTabState::hideRecordings() const {
    return MusicLibrary::instance().hideRecordings();
}
bool MusicTabState::splitArtists() const {
    return MusicLibrary::instance().splitArtists();
}
bool MusicTabState::replayGain() const {
    return MusicLibrary::instance().replayGain();
}
bool MusicTabState::fade() const {
    return MusicLibrary::instance().fade();
}

QStringList MusicTabState::excludedFolders() const {
    const QSet<QString>& set = MusicLibrary::instance().excludedFolders();
    QStringList folders(set.cbegin(), set.cend());
    // A QSet has no fixed order, so without sorting the folders could change places from one call
    // to the next.
    std::sort(folders.begin(), folders.end());
    return folders;
}

QList<MediaAssetPtr> MusicTabState::listed() const {
    // Asked before the tab, because shown results replace the list of whichever tab is current.
    if (showResults()) {
        return m_results.songs();
    }
    if (m_tab == Favorites) {
        return m_favorites.songs();
    }
    if (m_tab == Recent) {
        return m_recent.songs();
    }
    return m_songs.songs();
}

void MusicTabState::ensureSearchTexts() {
    const MusicLibrary& library = MusicLibrary::instance();
    const QList<MediaAssetPtr>& songs = library.songs();
    // m_texts runs parallel to m_textsOf, index for index, so both are reused or rebuilt together.
    if (sameList(m_textsOf, songs) && m_texts.size() == size_t(songs.size())) {
        return;
    }
    m_textsOf = songs;
    m_texts.clear();
    m_texts.reserve(songs.size());
    for (const MediaAssetPtr& song : songs) {
        SearchTexts texts;
        texts.texts[0] = library.titleOf(*song).value_or(QString()).toLower();
        texts.texts[1] = song->title.value_or(QString()).toLower();
        // A song without audio info keeps its last two texts empty and can still be found by its
        // titles.
        const auto info = library.infos().constFind(song->id);
        if (info != library.infos().cend()) {
            texts.texts[2] = info->artist.value_or(QString()).toLower();
            texts.texts[3] = info->album.value_or(QString()).toLower();
        }
        m_texts.push_back(std::move(texts));
    }
}

QList<MediaAssetPtr> MusicTabState::matchingSongs() {
    const QList<MediaAssetPtr>& songs = MusicLibrary::instance().songs();
    const QString q = trimmedQuery();
    // The memo is compared with the trimmed query, so typing a space after "blue" gives back the
    // last result without a search.
    if (sameList(m_memoOf, songs) && q == m_memoQuery) {
        return m_memoResult;
    }
    ensureSearchTexts();
    QList<MediaAssetPtr> found;
    // The same index serves the song and its texts, and going through in list order keeps the
    // library's sorting. An empty query would match every song, since each text contains the empty
    // string; rebuildResults does not search in that case.
    for (qsizetype i = 0; i < songs.size(); ++i) {
        const auto& texts = m_texts[size_t(i)].texts;
        // An absent value is "", which a non-empty query never matches.
        if (std::any_of(texts.cbegin(), texts.cend(),
                        [&q](const QString& text) { return text.contains(q); })) {
            found.append(songs[i]);
        }
    }
    m_memoOf = songs;
    m_memoQuery = q;
    m_memoResult = found;
    return found;
}

void MusicTabState::rebuildResults() {
    // The models keep their old rows here. listed() does not read them then, as it asks
    // showResults() too.
    if (!showResults()) {
        return;
    }
    MusicLibrary& library = MusicLibrary::instance();
    const QString q = trimmedQuery();
    const QList<MediaAssetPtr> found = matchingSongs();
    // One more letter often finds the same songs, and then the rows stay and only their marks are
    // refreshed.
    if (sameIds(m_results.songs(), found)) {
        m_results.refreshMarks();
    } else {
        m_results.setSongs(found);
    }
    // Asking for these groupings can make the library build them even if the Artists and Albums
    // tabs were never opened.
    m_resultArtists.setGroups(firstMatching(library.artists(), q, kGroupMatches));
    m_resultAlbums.setGroups(firstMatching(library.albums(), q, kGroupMatches));
}

void MusicTabState::onLibraryChanged() {
    MusicLibrary& library = MusicLibrary::instance();
    showSongs(m_songs, library.songs());
    const QList<MediaAssetPtr> favorites = library.favoriteSongs();
    if (sameIds(m_favorites.songs(), favorites)) {
        m_favorites.refreshMarks();
    } else {
        m_favorites.setSongs(favorites);
    }
    const QList<MediaAssetPtr> recent = library.recentSongs();
    if (sameIds(m_recent.songs(), recent)) {
        m_recent.refreshMarks();
    } else {
        m_recent.setSongs(recent);
    }
    updateGroups();

    QList<MusicPlaylistListModel::Row> rows;
    for (const Playlist& playlist : library.playlists()) {
        const QList<MediaAssetPtr> songs = library.songsOf(playlist);
        // The count covers the songs that songsOf returns, and the covers are the first four of
        // them at most: a playlist of two songs gets two cover ids, an empty one none.
        MusicPlaylistListModel::Row row{playlist.id, playlist.name, int(songs.size()), {}};
        for (qsizetype i = 0; i < songs.size() && i < 4; ++i) {
            row.coverIds.append(songs[i]->id);
        }
        rows.append(std::move(row));
    }
    m_playlists.setRows(std::move(rows));
    rebuildResults();
    // Sent last, so whatever reads the models in response finds them already filled.
    Q_EMIT libraryChanged();
}

void MusicTabState::refreshMarks() {
    m_songs.refreshMarks();
    m_favorites.refreshMarks();
    m_recent.refreshMarks();
    m_results.refreshMarks();
}

bool MusicTabState::handleBack() {
    if (m_selection.active()) {
        m_selection.clear();
        return true;
    }
    if (m_searching) {
        // m_searching is true here, so the toggle can only close the search.
        toggleSearch();
        return true;
    }
    return false;
}

void MusicTabState::toggleSearch() {
    m_searching = !m_searching;
    if (m_searching) {
        // The songs' lower-cased texts are made as the search opens, not at the first keystroke.
        ensureSearchTexts();
    } else {
        // Emptied directly instead of through setQuery, so closing sends searchChanged once, when
        // both the flag and the query have changed.
        m_query.clear();
    }
    // On opening, this fills the results for a query that was set while the search was closed. On
    // closing, it returns at once.
    rebuildResults();
    Q_EMIT searchChanged();
}

void MusicTabState::refresh() {
    async::detach(MusicLibrary::instance().load(), QStringLiteral("music library load"));
}

// This and the next four switches read the library's current value and write its opposite. No copy
// is kept here that could differ from the library.
void MusicTabState::toggleHideShort() {
    MusicLibrary::instance().setHideShort(!hideShort());
}
void MusicTabState::toggleHideRecordings() {
    MusicLibrary::instance().setHideRecordings(!hideRecordings());
}
void MusicTabState::toggleSplitArtists() {
    MusicLibrary::instance().setSplitArtists(!splitArtists());
}
void MusicTabState::toggleReplayGain() {
    MusicLibrary::instance().setReplayGain(!replayGain());
}
void MusicTabState::toggleFade() {
    MusicLibrary::instance().setFade(!fade());
}
void MusicTabState::showFolder(const QString& folder) {
    // Takes back what excludeFolder does, by the folder's key.
    MusicLibrary::instance().setFolderExcluded(folder, false);
}

void MusicTabState::pickSort() {
    // The lambda captures nothing and gets its state as a parameter. Parameters are copied into
    // the coroutine's frame, while captures would stay in the lambda object, which is gone once
    // this function returns with the sheet still open. The other coroutine lambdas here follow the
    // same rule.
    auto pick = [](QPointer<MusicTabState> self) -> QCoro::Task<void> {
        const AppStrings* texts = &AppStrings::current();
        const auto& all = MusicSortLabel::all();
        auto picking = pickOne<MusicSort>(
            self, MusicLibrary::instance().sort(),
            [texts](const MusicSort& sort) { return MusicSortLabel::label(sort, *texts); },
            QList<MusicSort>(all.cbegin(), all.cend()));
        const std::optional<MusicSort> chosen = co_await picking;
        // This object may have been destroyed while the sheet was open; the choice is then
        // dropped, as it is when nothing was chosen.
        if (self && chosen) {
            MusicLibrary::instance().setSort(*chosen);
        }
    };
    async::detach(pick(this), QStringLiteral("music sort"));
}

namespace {

// Hands the screen the group's key instead of its row, because rows can move when the library
// changes.
void openGroupScreen(const QString& kind, const SongGroup& group) {
    async::detach(Navigator::instance().push(QStringLiteral("MusicGroupScreen"),
                                             {{QStringLiteral("kind"), kind},
                                              {QStringLiteral("groupId"), group.key},
                                              {QStringLiteral("title"), group.name}}),
                  QStringLiteral("music group screen"));
}

} // namespace

void MusicTabState::openGroup(const QString& kind, int row) {
    const SongGroupListModel* models[] = {&m_albums, &m_artists, &m_genres, &m_folders};
    const QStringList kinds{u"album"_s, u"artist"_s, u"genre"_s, u"folder"_s};
    // The kinds stand in the same order as the models, so "genre" is index 2 and picks m_genres.
    // An unknown kind gives -1 and opens nothing, as does a row without a group.
    const qsizetype at = kinds.indexOf(kind);
    if (at < 0) {
        return;
    }
    if (const SongGroup* group = models[at]->at(row)) {
        openGroupScreen(kind, *group);
    }
}

void MusicTabState::openResultGroup(const QString& kind, int row) {
    // Every kind but "artist" is looked up among the albums, so callers must pass "artist" or
    // "album".
    const SongGroupListModel& model = kind == u"artist" ? m_resultArtists : m_resultAlbums;
    if (const SongGroup* group = model.at(row)) {
        openGroupScreen(kind, *group);
    }
}

void MusicTabState::openShortcut(int shortcut) {
    // 0 and 3 change the tab in place, while 1 and 2 push a screen. Other numbers are ignored.
    switch (shortcut) {
    case 0:
        setTab(Recent);
        break;
    case 1:
    case 2:
        async::detach(
            Navigator::instance().push(
                QStringLiteral("MusicSmartListScreen"),
                {{QStringLiteral("list"), shortcut == 1 ? u"lastAdded"_s : u"mostPlayed"_s}}),
            QStringLiteral("music smart list"));
        break;
    case 3:
        setTab(Favorites);
        break;
    default:
        break;
    }
}

void MusicTabState::openPlaylist(const QString& id) {
    async::detach(Navigator::instance().push(QStringLiteral("MusicPlaylistScreen"),
                                             {{QStringLiteral("playlistId"), id}}),
                  QStringLiteral("music playlist screen"));
}

void MusicTabState::excludeFolder(int row) {
    const SongGroup* group = m_folders.at(row);
    // A group with an empty key names no folder that could be left out.
    if (group == nullptr || group->key.isEmpty()) {
        return;
    }
    // Leaving the folder out rebuilds the rows, so the group is read first.
    const QString key = group->key;
    const QString name = group->name;
    MusicLibrary::instance().setFolderExcluded(key, true);
    const AppStrings& texts = AppStrings::of(this);
    // The undo captures the key alone and not this object, so it still works if the section is
    // gone by the time it is pressed.
    Snackbars::instance().showLasting(texts.musicFolderHidden(name), texts.undoAction(), [key] {
        MusicLibrary::instance().setFolderExcluded(key, false);
    });
}

void MusicTabState::createPlaylist() {
    auto create = [](QPointer<MusicTabState> self) -> QCoro::Task<void> {
        auto asking = promptPlaylistName(self);
        const std::optional<QString> name = co_await asking;
        if (!name) {
            co_return;
        }
        auto creating = PlaylistStore::music().create(*name);
        co_await creating;
        // Runs only after the store has finished, so the library rereads a list that has the new
        // playlist. If the store throws, this line is skipped.
        MusicLibrary::instance().reloadPlaylists();
    };
    async::detach(create(this), QStringLiteral("music playlist create"));
}

void MusicTabState::renamePlaylist(const QString& id) {
    const std::optional<Playlist> playlist = MusicLibrary::instance().playlist(id);
    if (!playlist) {
        return;
    }
    // The id and the name are taken by value, because the caller's strings may be gone while the
    // dialog waits.
    auto rename = [](QPointer<MusicTabState> self, QString playlistId,
                     QString current) -> QCoro::Task<void> {
        auto asking = promptPlaylistName(self, current);
        const std::optional<QString> name = co_await asking;
        if (!name) {
            co_return;
        }
        auto renaming = PlaylistStore::music().rename(playlistId, *name);
        co_await renaming;
        MusicLibrary::instance().reloadPlaylists();
    };
    async::detach(rename(this, id, playlist->name), QStringLiteral("music playlist rename"));
}

void MusicTabState::deletePlaylist(const QString& id) {
    const std::optional<Playlist> playlist = MusicLibrary::instance().playlist(id);
    if (!playlist) {
        return;
    }
    auto remove = [](QString playlistId, QString name) -> QCoro::Task<void> {
        const AppStrings& texts = AppStrings::current();
        auto asking =
            library_dialogs::ask(texts.deletePlaylistAction(), texts.deletePlaylistMessage(name),
                                 {{texts.keepAction(), false},
                                  {texts.deleteAction(), true, /*filled=*/true, /*danger=*/false}});
        const QVariant answer = co_await asking;
        // Only a bool of true deletes. Anything else, such as an empty QVariant, counts as keeping
        // the playlist.
        if (answer.typeId() != QMetaType::Bool || !answer.toBool()) {
            co_return;
        }
        auto removing = PlaylistStore::music().remove(playlistId);
        co_await removing;
        MusicLibrary::instance().reloadPlaylists();
    };
    async::detach(remove(id, playlist->name), QStringLiteral("music playlist delete"));
}

QUrl MusicTabState::exportUrl(const QString& id) const {
    const std::optional<Playlist> playlist = MusicLibrary::instance().playlist(id);
    if (!playlist) {
        return {};
    }
    // Never the shared temporary folder: another user could plant a file there.
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Only suggests a path; nothing is written until exportPlaylistTo is called.
    return QUrl::fromLocalFile(folder.filePath(MusicPlaylistFiles::exportName(playlist->name)));
}

void MusicTabState::exportPlaylistTo(const QString& id, const QUrl& file) {
    const MusicLibrary& library = MusicLibrary::instance();
    const std::optional<Playlist> playlist = library.playlist(id);
    // The writer takes a file path, so a URL of another scheme is dropped without a message.
    if (!playlist || !file.isLocalFile()) {
        return;
    }
    // The whole text is made before the write starts, so a later change of the library does not
    // affect this export.
    const QString text = playlistToM3u(library.songsOf(*playlist), library.infos());
    // No message either way; a failure is logged by the writer.
    async::detach(MusicPlaylistFiles::write(file.toLocalFile(), text),
                  QStringLiteral("music playlist export"));
}

void MusicTabState::importPlaylist() {
    auto pick = [](QPointer<MusicTabState> self) -> QCoro::Task<void> {
        const AppStrings& texts = AppStrings::current();
        FilePickerOptions options;
        options.nameFilters = {texts.m3uFileFilter(), texts.allFilesFilter()};
        auto picking = FileOpsService::pickFile(options);
        const std::optional<QString> path = co_await picking;
        // Checked before the member call below, since this object may have gone while the picker
        // was open.
        if (!self || !path) {
            co_return;
        }
        co_await self->importPlaylistFrom(*path);
    };
    async::detach(pick(this), QStringLiteral("music playlist import"));
}

QCoro::Task<void> MusicTabState::importPlaylistFrom(QString path) {
    // Taken before the first wait and asked after the last one. No member may be used in between,
    // because this object can be destroyed while the file is read or the import runs.
    const async::AliveToken alive = m_alive.token();
    const AppStrings& texts = AppStrings::current();
    std::optional<PlaylistImport> result;
    auto reading = MusicPlaylistFiles::read(path);
    const std::optional<QString> text = co_await reading;
    // An unreadable file and a failed import both leave `result` empty, so they end in the same
    // message below.
    if (text) {
        try {
            // completeBaseName drops only the last suffix: "road.trip.m3u" is passed on as
            // "road.trip".
            auto importing =
                MusicLibrary::instance().importPlaylist(QFileInfo(path).completeBaseName(), *text);
            result = co_await importing;
        } catch (const std::exception& error) {
            qCWarning(lcMusic) << "the playlist could not be imported:" << error.what();
        }
    }
    // The import itself is already done by now; only the message and the change of tab are given
    // up.
    if (!alive.alive()) {
        co_return;
    }
    if (!result) {
        showMusicToast(this, texts.couldntOpenVideo());
        co_return;
    }
    // The file was read but none of its entries was found, so the tab stays as it is. With 3 of 10
    // found, the message gets both numbers and the Playlists tab opens.
    if (result->found == 0) {
        showMusicToast(this, texts.noSongsOfFileHere());
        co_return;
    }
    showMusicToast(this, texts.playlistImported(result->found, result->entries));
    setTab(Playlists);
}

void MusicTabState::selectionAction(const QString& action) {
    const QList<MediaAssetPtr> list = listed();
    if (action == u"selectAll") {
        QStringList ids;
        for (const MediaAssetPtr& song : list) {
            ids.append(song->id);
        }
        // Takes the listed songs only, so during a search "select all" means all matches and not
        // the whole library.
        m_selection.setAll(ids);
        return;
    }
    // The songs are looked up while the ids still exist, because clear() on the next line empties
    // the selection.
    const QList<MediaAssetPtr> chosen = songsWithIds(list, m_selection.ids());
    m_selection.clear();
    runSongAction(this, action, chosen);
}

void MusicTabState::showExcludedFolders() {
    auto show = [](QPointer<MusicTabState> self) -> QCoro::Task<void> {
        try {
            auto showing = showGlassDialog(
                library_dialogs::contentUrl(QStringLiteral("MusicExcludedFoldersDialog")),
                {{QStringLiteral("tabState"), QVariant::fromValue(self.data())}});
            co_await showing;
        } catch (const std::exception& error) {
            // The failure goes to the log only; the user gets no message.
            qCWarning(lcMusic) << "the left-out folders could not be shown:" << error.what();
        }
    };
    async::detach(show(this), QStringLiteral("music left-out folders"));
}
