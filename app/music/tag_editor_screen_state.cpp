/*
 * Loads one song's tag into the shared editor state and saves it back. Loading goes from the id to
 * the song, its file, the parsed fields and last the cover; each step needs the one before, and a
 * missing result leaves the editor unreadable, which blocks saving. Both coroutines hold an alive
 * token, because the screen may be destroyed during a wait.
 */
#include "app/music/tag_editor_screen_state.h"

#include "app/l10n/app_strings.h"
#include "app/library/library_service.h"
#include "app/music/song_tag_file.h"
#include "app/music/song_tag_writer.h"

#include <qcoro/qcorofuture.h>

#include <QtConcurrent/QtConcurrentRun>

namespace {

// The file's name and its tag's fields, without keeping its bytes.
struct ReadTags {
    QString name;
    std::optional<QMap<TagField, QString>> fields;
};

ReadTags readTags(const QString& path) {
    const SongTagFile file = SongTagFile::read(path);
    ReadTags out{file.name, std::nullopt};
    if (file.tag) {
        out.fields = file.tag->fields();
    }
    return out;
}

} // namespace

TagEditorScreenState::TagEditorScreenState(QObject* parent)
    : TagEditorState(QList<TagField>(tag_field::all.begin(), tag_field::all.end()),
                     QStringLiteral("tag editor"), parent) {}

QCoro::Task<void> TagEditorScreenState::load() {
    const async::AliveToken alive = aliveToken();
    // A song given through setSong beforehand skips the lookup.
    if (!m_song) {
        auto finding = songWithId(m_songId);
        MediaAssetPtr song = co_await finding;
        if (!alive.alive()) {
            co_return;
        }
        m_song = std::move(song);
    }
    if (m_song) {
        auto locating = m_song->file();
        const std::optional<QString> path = co_await locating;
        if (path && alive.alive()) {
            QFuture<ReadTags> reading = QtConcurrent::run(&readTags, *path);
            const ReadTags read = co_await reading;
            if (!alive.alive()) {
                co_return;
            }
            // The name is kept even when the tag does not parse, so the caption still names the
            // file. The notification for it comes later, at the latest when loading ends.
            m_fileName = read.name;
            if (read.fields) {
                m_readable = true;
                QStringList texts;
                for (const TagField field : tag_field::all) {
                    // A field missing from the tag gives an empty text, so the list keeps one
                    // entry per field in the order given to the constructor, as the index-based
                    // methods of the base class need.
                    texts.append(read.fields->value(field));
                }
                setTexts(std::move(texts));
            }
        }
    }
    // An unreadable tag shows its text and no cover: no need to wait for the art.
    if (m_readable && alive.alive()) {
        co_await loadCurrentCover(m_song->id);
    }
}

void TagEditorScreenState::save() {
    startSave(QStringLiteral("tag save"));
}

QCoro::Task<void> TagEditorScreenState::saveTask() {
    const async::AliveToken alive = aliveToken();
    // Set before the first wait, so a second save finds it and is turned away by startSave.
    setSaving(true);
    // Everything the write needs is copied into locals here, so the rest neither depends on the
    // screen living on nor picks up edits made during the save.
    const QMap<TagField, QString> texts = fieldTexts();
    const MediaAssetPtr song = m_song;
    const std::optional<QByteArray> cover = newCover();
    const bool remove = coverRemoved();
    auto asking = LibraryService::requestSongWrite({song->id});
    bool written = co_await asking;
    if (written) {
        auto writing = SongTagWriter::write(
            song, [texts](const QMap<TagField, QString>&) { return texts; }, cover, remove);
        written = co_await writing;
    }
    // Runs without asking the token: the file has changed even if the editor was left, and the
    // other screens need the new tags.
    if (written) {
        auto reloading = reloadLibrary();
        co_await reloading;
    }
    if (alive.alive()) {
        finishSave(written, AppStrings::current().tagsSaved());
    }
}
