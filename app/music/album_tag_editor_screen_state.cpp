/*
 * Fills one set of tag fields from many songs and writes the edited set back to all of them. load
 * gathers the editable songs into m_songs and reads their tags until no field is empty; saveTask
 * works on copies of that list and of the texts, and moves m_finished forward for caption and
 * progress. Both are coroutines that can outlive the editor, so they take an alive token first and
 * check it after waiting before they touch the editor's own state.
 */
#include "app/music/album_tag_editor_screen_state.h"

#include "app/l10n/app_strings.h"
#include "app/library/library_service.h"
#include "app/music/song_tag_file.h"
#include "app/music/song_tag_writer.h"
#include "app/music/tag_editing.h"

#include <qcoro/qcorofuture.h>

#include <QtConcurrent/QtConcurrentRun>

namespace {

// The fields of the song file's tag, or none when it cannot be edited.
std::optional<QMap<TagField, QString>> fieldsOf(const QString& path) {
    const SongTagFile file = SongTagFile::read(path);
    return file.tag ? std::optional(file.tag->fields()) : std::nullopt;
}

} // namespace

AlbumTagEditorScreenState::AlbumTagEditorScreenState(QObject* parent)
    : TagEditorState({TagField::album, TagField::albumArtist, TagField::genre, TagField::year},
                     QStringLiteral("album tag editor"), parent) {}

QString AlbumTagEditorScreenState::caption() const {
    if (saving()) {
        return QString::number(m_finished) + QStringLiteral(" / ") + QString::number(songCount());
    }
    return AppStrings::current().albumTagsHint(songCount());
}

QCoro::Task<void> AlbumTagEditorScreenState::load() {
    const async::AliveToken alive = aliveToken();
    QList<MediaAssetPtr> album = m_given;
    // Songs handed over directly take precedence; the ids are looked up only when there are none.
    if (album.isEmpty()) {
        for (const QString& id : m_songIds) {
            auto finding = songWithId(id);
            MediaAssetPtr song = co_await finding;
            if (!alive.alive()) {
                co_return;
            }
            // An id without a song is passed over, so the album may end up shorter than m_songIds.
            if (song) {
                album.append(std::move(song));
            }
        }
    }
    for (const MediaAssetPtr& song : album) {
        if (canEditTags(*song)) {
            m_songs.append(song);
        }
    }
    // Announced before any tag is read, so the song count is up to date while the slower reading
    // goes on.
    Q_EMIT changed();
    for (const MediaAssetPtr& song : std::as_const(m_songs)) {
        if (allFilled()) {
            break;
        }
        auto locating = song->file();
        const std::optional<QString> path = co_await locating;
        if (!alive.alive()) {
            co_return;
        }
        // A song without a file, or whose tag cannot be read, leaves the fields open for the next
        // song instead of ending the load.
        if (!path) {
            continue;
        }
        // The worker gets its own copy of the path and calls a free function, so it never touches
        // the editor, even one destroyed meanwhile.
        QFuture<std::optional<QMap<TagField, QString>>> reading =
            QtConcurrent::run(&fieldsOf, *path);
        const std::optional<QMap<TagField, QString>> fields = co_await reading;
        if (!alive.alive()) {
            co_return;
        }
        if (fields) {
            fillEmpty(*fields);
        }
    }
    if (!m_songs.isEmpty()) {
        co_await loadCurrentCover(m_songs.first()->id);
    }
}

void AlbumTagEditorScreenState::save() {
    startSave(QStringLiteral("album tag save"));
}

QCoro::Task<void> AlbumTagEditorScreenState::saveTask() {
    const async::AliveToken alive = aliveToken();
    // Reset before saving starts, because caption() shows this count while saving and would
    // otherwise begin with that of the previous save.
    m_finished = 0;
    setSaving(true);
    // Taken before the first wait, so every song gets the same texts and cover whatever is edited
    // meanwhile, and the writing does not need the editor's fields.
    const QMap<TagField, QString> texts = fieldTexts();
    const std::optional<QByteArray> cover = newCover();
    const bool remove = coverRemoved();
    const QList<MediaAssetPtr> songs = m_songs;
    QStringList ids;
    for (const MediaAssetPtr& song : songs) {
        ids.append(song->id);
    }
    auto asking = LibraryService::requestSongWrite(ids);
    // One answer covers all songs; when it is no, nothing is written and the save finishes with
    // written at 0.
    const bool granted = co_await asking;
    int written = 0;
    if (granted) {
        // Each song keeps its own title, artist and track number.
        const auto over = [texts](const QMap<TagField, QString>& own) {
            // Starts from the song's own fields and replaces those in texts, even with an empty
            // text; keys that texts lacks stay as they were.
            QMap<TagField, QString> out = own;
            for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
                out.insert(it.key(), it.value());
            }
            return out;
        };
        for (const MediaAssetPtr& song : songs) {
            auto writing = SongTagWriter::write(song, over, cover, remove);
            if (co_await writing) {
                ++written;
            }
            // A failed write counts as finished too, so progress reaches the end. The remaining
            // songs are still written when the editor is gone; only the counting stops.
            if (alive.alive()) {
                ++m_finished;
                Q_EMIT changed();
            }
        }
    }
    if (written > 0) {
        auto reloading = reloadLibrary();
        co_await reloading;
    }
    if (alive.alive()) {
        // One written song is enough for success: with 7 of 10 written, the message gets both
        // numbers.
        finishSave(written > 0, AppStrings::current().albumTagsSaved(written, int(songs.size())));
    }
}
