/*
 * Serves the rows on demand: data() works out each role from the library, the selection and the
 * controller, and nothing derived is stored. setSongs() therefore only replaces the assets and the
 * two text functions and tells the view which rows differ, and refreshMarks() only announces the
 * roles that depend on outside state. Taps, the play buttons and the menu resolve a row to its
 * song and hand over to the selection, playSongs() or runSongAction(). Row numbers that arrive
 * from outside are checked against the list before use.
 */
#include "app/music/song_list_model.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/music/music_art_cache.h"
#include "app/music/music_controller.h"
#include "app/music/music_library.h"
#include "app/music/song_actions.h"
#include "app/music/song_selection.h"
#include "app/music/tag_editing.h"
#include "app/player/format_playback_time.h"
#include "app/shell/navigator.h"

#include <chrono>

SongListModel::SongListModel(SongSelection& selection, QObject* context, QObject* parent)
    : QAbstractListModel(parent), m_selection(selection), m_context(context) {}

QString SongListModel::subtitleOf(const MediaAsset& song) const {
    const MusicLibrary& library = MusicLibrary::instance();
    QStringList parts;
    const auto info = library.infos().constFind(song.id);
    // The end test comes first because the row is read right after it. Without an artist the line
    // starts with the duration.
    if (info != library.infos().cend() && info->artist && !info->artist->isEmpty()) {
        parts.append(*info->artist);
    }
    parts.append(formatPlaybackTime(std::chrono::seconds(song.durationSeconds)));
    if (m_detail) {
        parts.append(m_detail(song));
    }
    return parts.join(QStringLiteral(" • "));
}

// Example: from A, B, C, D to A, X, D the head is 1 and the tail 1, so rows 1 to 2 are removed and
// row 1 is inserted. Songs are matched by id alone, which is why the kept rows are announced as
// changed at the end.
void SongListModel::setSongs(QList<MediaAssetPtr> songs, SongText section, SongText detail) {
    m_section = std::move(section);
    m_detail = std::move(detail);
    // The common head and tail stay; only the rows between are taken out and put in.
    const qsizetype oldCount = m_songs.size();
    const qsizetype newCount = songs.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && m_songs[head]->id == songs[head]->id) {
        ++head;
    }
    qsizetype tail = 0;
    // Both bounds leave out the head, so no row counts twice: from A, A to A the head is 1, the
    // tail stays 0 and row 1 is removed.
    while (tail < oldCount - head && tail < newCount - head &&
           m_songs[oldCount - 1 - tail]->id == songs[newCount - 1 - tail]->id) {
        ++tail;
    }
    if (oldCount - head - tail > 0) {
        // Qt takes the last row inclusively, hence the - 1, and the list must change by exactly
        // these rows before endRemoveRows().
        beginRemoveRows({}, int(head), int(oldCount - tail - 1));
        m_songs.remove(head, oldCount - head - tail);
        endRemoveRows();
    }
    if (newCount - head - tail > 0) {
        beginInsertRows({}, int(head), int(newCount - tail - 1));
        // The head and tail kept are the same songs, so the new list is what the model holds
        // now (a shared copy, not one insertion per row).
        m_songs = songs;
        endInsertRows();
    }
    // The kept rows take the new assets and texts (tags may have changed).
    m_songs = std::move(songs);
    if (!m_songs.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(int(m_songs.size()) - 1));
    }
    // Sent only now, when the rows are final; a new list of the same length sends none.
    if (oldCount != newCount) {
        Q_EMIT countChanged();
    }
}

void SongListModel::refreshMarks() {
    if (!m_songs.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(int(m_songs.size()) - 1),
                           {FavoriteRole, SelectedRole, CurrentRole, PlayingRole});
    }
}

void SongListModel::moveRow(int from, int to) {
    // An unchanged position is refused too: beginMoveRows() rejects such a move, and endMoveRows()
    // must not follow a rejected one.
    if (from < 0 || to < 0 || from >= count() || to >= count() || from == to) {
        return;
    }
    // Qt counts the destination before the row is taken out, QList::move() after. Moving row 1 to
    // 3 passes 4; moving row 3 to 1 passes 1.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_songs.move(from, to);
    endMoveRows();
}

int SongListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant SongListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    const MediaAsset& song = *m_songs[index.row()];
    switch (role) {
    case IdRole:
        return song.id;
    case TitleRole:
        return MusicLibrary::instance().titleOf(song).value_or(AppStrings::current().song());
    case SubtitleRole:
        return subtitleOf(song);
    case SectionRole:
        return m_section ? m_section(song) : QString();
    case FavoriteRole:
        return MusicLibrary::instance().isFavorite(song.id);
    case SelectedRole:
        return m_selection.contains(song.id);
    case CurrentRole:
        return MusicController::instance().isCurrent(song.id);
    case PlayingRole:
        return MusicController::instance().playing() &&
               MusicController::instance().isCurrent(song.id);
    case EditableRole:
        return canEditTags(song);
    // Qt's own roles, such as Qt::DisplayRole, end here with an invalid value.
    default:
        return {};
    }
}

QHash<int, QByteArray> SongListModel::roleNames() const {
    return {{IdRole, "songId"},       {TitleRole, "title"},       {SubtitleRole, "subtitle"},
            {SectionRole, "section"}, {FavoriteRole, "favorite"}, {SelectedRole, "selected"},
            {CurrentRole, "current"}, {PlayingRole, "playing"},   {EditableRole, "editable"}};
}

void SongListModel::tap(int row) {
    if (row < 0 || row >= count()) {
        return;
    }
    if (m_selection.active()) {
        m_selection.toggle(m_songs[row]->id);
    } else {
        playSongs(m_context, m_songs, row);
    }
}

void SongListModel::longPress(int row) {
    // Toggles whether or not a selection is active, unlike tap().
    if (row >= 0 && row < count()) {
        m_selection.toggle(m_songs[row]->id);
    }
}

void SongListModel::playAll() {
    playSongs(m_context, m_songs, 0);
}

void SongListModel::shuffleAll() {
    playSongs(m_context, m_songs, 0, /*shuffle=*/true);
}

QString SongListModel::idAt(int row) const {
    return row >= 0 && row < count() ? m_songs[row]->id : QString();
}

QStringList SongListModel::ids() const {
    QStringList out;
    out.reserve(m_songs.size());
    for (const MediaAssetPtr& song : m_songs) {
        out.append(song->id);
    }
    return out;
}

QList<MediaAssetPtr> SongListModel::songAt(int row) const {
    if (row < 0 || row >= count()) {
        return {};
    }
    return {m_songs[row]};
}

bool SongListModel::canEditTags(const MediaAsset& song) {
    // The :: picks the free function; without it the method would call itself without end.
    return ::canEditTags(song);
}

namespace {

// Opens the song's tag editor; a save makes every cover of the song load its art again.
QCoro::Task<void> editTags(QString id) {
    // The id is a by-value parameter, so it stays in the coroutine's frame while the editor is
    // open, whatever happens to the row meanwhile.
    auto editing = Navigator::instance().push(QStringLiteral("TagEditorScreen"),
                                              {{QStringLiteral("songId"), id}});
    if ((co_await editing).toBool()) {
        MusicArtCache::instance().forget(id);
    }
}

} // namespace

void SongListModel::menuAction(int row, const QString& action) {
    const QList<MediaAssetPtr> song = songAt(row);
    if (song.isEmpty()) {
        return;
    }
    if (action == u"favorite") {
        MusicLibrary::instance().toggleFavorite(song.first()->id);
    } else if (action == u"details") {
        async::detach(showSongDetails(m_context, song.first()), QStringLiteral("song details"));
    } else if (action == u"editTags") {
        // Checked here as well as offered through EditableRole, so the action does nothing for a
        // song whose tags can't be edited.
        if (canEditTags(*song.first())) {
            async::detach(editTags(song.first()->id), QStringLiteral("tag editor"));
        }
    } else {
        // Every action not named above is passed on by its name, with the song as a list of one.
        runSongAction(m_context, action, song);
    }
}
