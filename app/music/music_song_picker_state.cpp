/*
 * Lists the songs that can still be added to a playlist and tracks which are chosen.
 * findCandidates works out the full set, filter narrows it to the shown rows, and the model's rows
 * index that narrowed list. Choices are kept by song id, not by row, so they survive a change of
 * query. add hands the chosen ids to the library in a detached coroutine and then signals the
 * page.
 */
#include "app/music/music_song_picker_state.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/music/music_library.h"
#include "app/music/music_logging.h"
#include "app/player/format_playback_time.h"

#include <QPointer>

#include <chrono>
#include <exception>

MusicSongPickerState::MusicSongPickerState(QObject* parent) : QAbstractListModel(parent) {}

void MusicSongPickerState::setPlaylistId(const QString& id) {
    m_playlistId = id;
    // While QML is still setting the initial properties the search waits for componentComplete. A
    // later change of playlist searches again, which also drops the choices made so far.
    if (m_complete) {
        findCandidates();
    }
}

void MusicSongPickerState::componentComplete() {
    m_complete = true;
    findCandidates();
}

void MusicSongPickerState::findCandidates() {
    m_candidates.clear();
    m_chosen.clear();
    const MusicLibrary& library = MusicLibrary::instance();
    // An unknown playlist counts as empty, so the whole library is offered.
    const std::optional<Playlist> playlist = library.playlist(m_playlistId);
    const QStringList held = playlist ? playlist->items : QStringList();
    const QSet<QString> inPlaylist(held.cbegin(), held.cend());
    for (const MediaAssetPtr& song : library.songs()) {
        if (!inPlaylist.contains(song->id)) {
            m_candidates.append(song);
        }
    }
    filter();
}

void MusicSongPickerState::setQuery(const QString& query) {
    if (query != m_query) {
        m_query = query;
        filter();
    }
}

void MusicSongPickerState::filter() {
    const MusicLibrary& library = MusicLibrary::instance();
    // A query of spaces alone becomes empty and shows all candidates. " Ab " becomes "ab" and
    // matches "Cabaret".
    const QString q = m_query.trimmed().toLower();
    // Views must hear of the reset before the rows change, so m_shown is touched only between the
    // begin and end calls.
    beginResetModel();
    m_shown.clear();
    for (const MediaAssetPtr& song : m_candidates) {
        if (q.isEmpty()) {
            m_shown.append(song);
            continue;
        }
        const auto info = library.infos().constFind(song->id);
        const bool hasInfo = info != library.infos().cend();
        // The library's title and the song's own title are both searched, so a song is found under
        // either one.
        const QString texts[] = {library.titleOf(*song).value_or(QString()),
                                 song->title.value_or(QString()),
                                 hasInfo ? info->artist.value_or(QString()) : QString(),
                                 hasInfo ? info->album.value_or(QString()) : QString()};
        for (const QString& text : texts) {
            if (text.toLower().contains(q)) {
                m_shown.append(song);
                // One match is enough; without the break, a song matching in both title and album
                // would be listed twice.
                break;
            }
        }
    }
    endResetModel();
    Q_EMIT changed();
}

int MusicSongPickerState::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent, meaning a row, has no children.
    return parent.isValid() ? 0 : count();
}

QVariant MusicSongPickerState::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    const MediaAsset& song = *m_shown[index.row()];
    const MusicLibrary& library = MusicLibrary::instance();
    switch (role) {
    case IdRole:
        return song.id;
    case TitleRole:
        return library.titleOf(song).value_or(AppStrings::current().song());
    case SubtitleRole: {
        QStringList parts;
        const auto info = library.infos().constFind(song.id);
        // Without an artist the subtitle is the duration alone, with no separator.
        if (info != library.infos().cend() && info->artist && !info->artist->isEmpty()) {
            parts.append(*info->artist);
        }
        parts.append(formatPlaybackTime(std::chrono::seconds(song.durationSeconds)));
        return parts.join(QStringLiteral(" • "));
    }
    case ChosenRole:
        return m_chosen.contains(song.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> MusicSongPickerState::roleNames() const {
    return {{IdRole, "songId"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {ChosenRole, "chosen"}};
}

void MusicSongPickerState::toggle(int row) {
    if (row < 0 || row >= count()) {
        return;
    }
    const QString& id = m_shown[row]->id;
    // remove returns false when the id was not chosen, so one call both tests the state and clears
    // it.
    if (!m_chosen.remove(id)) {
        m_chosen.insert(id);
    }
    // Only the chosen mark of this row differs, so the view need not read its other roles; the
    // second signal updates chosenCount.
    Q_EMIT dataChanged(index(row), index(row), {ChosenRole});
    Q_EMIT changed();
}

void MusicSongPickerState::add() {
    QStringList ids;
    // Walks the candidates because a QSet has no defined order.
    for (const MediaAssetPtr& song : m_candidates) {
        if (m_chosen.contains(song->id)) {
            ids.append(song->id);
        }
    }
    // With nothing chosen the page is not asked to close.
    if (ids.isEmpty()) {
        return;
    }
    // The values are passed as parameters, which the coroutine copies into its own frame. Captures
    // would live in the lambda object, which is gone once this method returns, while the coroutine
    // may still be waiting.
    auto adding = [](QPointer<MusicSongPickerState> self, QString playlistId,
                     QStringList chosen) -> QCoro::Task<void> {
        try {
            co_await MusicLibrary::instance().addToPlaylist(playlistId, chosen);
        } catch (const std::exception& error) {
            qCWarning(lcMusic) << "the songs could not be added to the playlist:" << error.what();
        }
        // The picker may be destroyed during the wait, and the QPointer is null then. After a
        // failure the page is asked to close as well, with the error only in the log.
        if (self) {
            Q_EMIT self->closeRequested();
        }
    };
    async::detach(adding(this, m_playlistId, ids), QStringLiteral("music picker add"));
}
